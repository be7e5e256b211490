/*
 * Base of every publisher: it resolves its topic name through the node, records its message type
 * and QoS, and forwards each publish to the shared graph, which also reports how many matching
 * subscriptions exist. The constructor refuses an invalid node context after its members are set.
 */
#include "rclcpp/publisher_base.hpp"

#include "rclcpp/detail/graph.hpp"
#include "rclcpp/detail/notifier.hpp"
#include "rclcpp/node_interfaces/node_base_interface.hpp"

namespace rclcpp
{

PublisherBase::PublisherBase(
  node_interfaces::NodeBaseInterface & node_base, const std::string & topic,
  std::type_index message_type, const rclcpp::QoS & qos)
: topic_name_(node_base.resolve_topic_or_service_name(topic, false))
, message_type_(message_type)
, qos_(qos)
, graph_(node_base.get_graph())
{
  // This runs after the member initialisers, so name-resolution errors are raised before context
  // errors.
  node_base.require_valid_context("could not create publisher");
}

const char * PublisherBase::get_topic_name() const { return topic_name_.c_str(); }

size_t PublisherBase::get_queue_size() const { return qos_.depth(); }

size_t PublisherBase::get_subscription_count() const
{
  return graph_->matched_subscriptions(*this);
}

size_t PublisherBase::get_intra_process_subscription_count() const { return 0; }

rclcpp::QoS PublisherBase::get_actual_qos() const { return qos_; }

std::type_index PublisherBase::get_message_type() const { return message_type_; }

void PublisherBase::publish_shared(std::shared_ptr<const void> message)
{
  // The notify follows every call, including one the graph drops after close, so waiting executors
  // re-check their work.
  graph_->publish(*this, message);
  detail::Notifier::instance().notify();
}

}  // namespace rclcpp
