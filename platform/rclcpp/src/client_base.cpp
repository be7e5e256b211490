/*
 * Client side of an in-process service call: send_request_shared hands each request straight to
 * the service that the node graph holds for this name and type. Responses come back through
 * receive_response into a locked queue, and each one wakes waiters through the shared Notifier.
 * The executor drains that queue with take_work, one response per call. Each callable it returns
 * runs handle_response on a shared_ptr to this client. wait_for_service_nanoseconds waits for the
 * service to appear in the graph, stopping early if the context shuts down.
 */
#include "rclcpp/client_base.hpp"

#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/notifier.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"
#include "rclcpp/service_base.hpp"

namespace rclcpp
{

// The initializer list runs before the body, so a bad service name throws a name error even when
// the context is also invalid.
ClientBase::ClientBase(
  node_interfaces::NodeBaseInterface & node_base, const std::string & service_name,
  std::type_index service_type)
: service_name_(node_base.resolve_topic_or_service_name(service_name, true))
, service_type_(service_type)
, graph_(node_base.get_graph())
, context_(node_base.get_context())
{
  node_base.require_valid_context("could not create client");
}

const char * ClientBase::get_service_name() const { return service_name_.c_str(); }

bool ClientBase::service_is_ready() const
{
  // Ready means the graph holds a service with exactly this resolved name and this type.
  return graph_->find_service(service_name_, service_type_) != nullptr;
}

void ClientBase::set_client_id(uint64_t client_id) { client_id_.store(client_id); }

void ClientBase::receive_response(int64_t sequence_number, std::shared_ptr<void> response)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Responses are queued in arrival order and handed out first in, first out.
    responses_.emplace_back(sequence_number, std::move(response));
  }
  detail::Notifier::instance().notify();
}

std::function<void()> ClientBase::take_work()
{
  int64_t sequence_number = 0;
  std::shared_ptr<void> response;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (responses_.empty()) {
      return {};
    }
    sequence_number = responses_.front().first;
    response = std::move(responses_.front().second);
    responses_.pop_front();
  }
  // The callable holds a shared_ptr to this client, which keeps it alive until the callable is
  // gone. The client must itself be owned by a shared_ptr.
  auto self = shared_from_this();
  return [self, sequence_number, response]() { self->handle_response(sequence_number, response); };
}

size_t ClientBase::ready_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return responses_.size();
}

bool ClientBase::wait_for_service_nanoseconds(std::chrono::nanoseconds timeout)
{
  // As Humble: a look at the service first (false once the context has shut down), then the
  // wait on the graph listener, which cannot start after the shutdown.
  if (context_->is_valid() && service_is_ready()) {
    return true;
  }
  // A zero timeout makes the call a single check with no wait.
  if (timeout == std::chrono::nanoseconds::zero()) {
    return false;
  }
  graph_->start_listener();
  bool ready = false;
  detail::wait_for_condition(
    [this, &ready] {
      // After shutdown, ready stays false even if the service is present, and the wait also ends,
      // so the call returns false.
      ready = context_->is_valid() && service_is_ready();
      return ready || !context_->is_valid();
    },
    detail::deadline_after(timeout));
  return ready;
}

int64_t ClientBase::send_request_shared(std::shared_ptr<void> request)
{
  // Sequence numbers start at 1 and rise by one per request. A request sent while no matching
  // service is found still uses up and returns its number.
  const int64_t sequence_number = ++sequence_number_;
  if (auto service = graph_->find_service(service_name_, service_type_)) {
    service->receive_request(
      detail::make_request_header(client_id_.load(), sequence_number), std::move(request));
  }
  return sequence_number;
}

}  // namespace rclcpp
