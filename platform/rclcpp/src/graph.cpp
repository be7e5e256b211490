/*
 * Keeps an in-process registry of publishers, subscriptions, services and clients, keyed by topic,
 * service name and client id, all guarded by one mutex. Entities are held by weak pointer, so
 * registration never keeps them alive. Expired entries are pruned when a new entity joins the same
 * list, and counts and lookups skip them. publish finds the sender's entry by address, stamps a
 * per-publisher sequence number and hands the message to each live subscription with the same type
 * and compatible QoS. For transient-local publishers it also keeps a bounded history, which
 * add_subscription replays to late joiners in publish order. close() stops publishing and service
 * lookup, and start_listener reports whether the graph is still open.
 */
#include "rclcpp/detail/graph.hpp"

#include <algorithm>
#include <chrono>
#include <stdexcept>

#include "rclcpp/client_base.hpp"
#include "rclcpp/detail/context_check.hpp"
#include "rclcpp/detail/qos_matching.hpp"
#include "rclcpp/logging.hpp"
#include "rclcpp/publisher_base.hpp"
#include "rclcpp/service_base.hpp"
#include "rclcpp/subscription_base.hpp"

namespace rclcpp
{
namespace detail
{
namespace
{

// A publisher and a subscription exchange messages only when their message type_index values are
// equal and incompatible_policy finds no conflicting QoS policy, which it signals with an empty
// string; publish, the match counters and the late-joiner replay all use this one test.
bool matches(const PublisherBase & publisher, const SubscriptionBase & subscription)
{
  return publisher.get_message_type() == subscription.get_message_type() &&
         incompatible_policy(publisher.get_actual_qos(), subscription.get_actual_qos()).empty();
}

// Logs only the QoS-conflict case; a type mismatch is silently ignored. It runs once per existing
// peer whenever a publisher or subscription is added, so the conflict is reported by whichever
// side arrives second.
void warn_if_incompatible(const PublisherBase & publisher, const SubscriptionBase & subscription)
{
  if (publisher.get_message_type() != subscription.get_message_type()) {
    return;
  }
  const std::string policy =
    incompatible_policy(publisher.get_actual_qos(), subscription.get_actual_qos());
  if (!policy.empty()) {
    RCLCPP_WARN(
      rclcpp::get_logger("rclcpp"),
      "Publisher and subscription on topic '%s' have incompatible QoS; no messages will be "
      "delivered. Incompatible policy: %s",
      publisher.get_topic_name(), policy.c_str());
  }
}

// Both timestamps are the same wall-clock reading in nanoseconds since the epoch, and both
// sequence numbers are the publisher's count: for the third message a publisher sends, both equal
// 3.
rmw_message_info_t make_info(uint64_t sequence)
{
  rmw_message_info_t info{};
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
  info.source_timestamp = now;
  info.received_timestamp = now;
  info.publication_sequence_number = sequence;
  info.reception_sequence_number = sequence;
  info.from_intra_process = false;
  return info;
}

}  // namespace

// Drops entries whose owner has been destroyed. It takes no lock itself, so callers must already
// hold mutex_.
void Graph::prune(Topic & topic)
{
  auto & pubs = topic.publishers;
  pubs.erase(
    std::remove_if(
      pubs.begin(), pubs.end(), [](const PublisherEntry & e) { return e.publisher.expired(); }),
    pubs.end());
  auto & subs = topic.subscriptions;
  subs.erase(
    std::remove_if(
      subs.begin(), subs.end(),
      [](const std::weak_ptr<SubscriptionBase> & weak) { return weak.expired(); }),
    subs.end());
}

void Graph::add_publisher(const std::shared_ptr<PublisherBase> & publisher)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // operator[] creates an empty Topic the first time a name is seen, so publish and the counters
  // find the topic even before any subscription exists.
  Topic & topic = topics_[publisher->get_topic_name()];
  prune(topic);
  PublisherEntry entry;
  entry.publisher = publisher;
  // The raw address is kept because publish receives only a reference and must find this entry by
  // identity.
  entry.raw = publisher.get();
  topic.publishers.push_back(std::move(entry));
  // Warns about each live subscription already registered whose QoS conflicts with the new
  // publisher.
  for (const auto & weak : topic.subscriptions) {
    if (auto subscription = weak.lock()) {
      warn_if_incompatible(*publisher, *subscription);
    }
  }
}

void Graph::add_subscription(const std::shared_ptr<SubscriptionBase> & subscription)
{
  std::lock_guard<std::mutex> lock(mutex_);
  Topic & topic = topics_[subscription->get_topic_name()];
  prune(topic);
  topic.subscriptions.push_back(subscription);
  // Only a transient-local subscription receives kept history; any other subscription just gets
  // the compatibility warnings.
  if (!is_transient_local(subscription->get_actual_qos())) {
    for (const auto & entry : topic.publishers) {
      if (auto publisher = entry.publisher.lock()) {
        warn_if_incompatible(*publisher, *subscription);
      }
    }
    return;
  }
  // Late joiner: the kept messages of every matching publisher, in publication order.
  std::vector<std::pair<uint64_t, std::pair<std::shared_ptr<const void>, uint64_t>>> backlog;
  for (const auto & entry : topic.publishers) {
    auto publisher = entry.publisher.lock();
    if (!publisher) {
      continue;
    }
    warn_if_incompatible(*publisher, *subscription);
    // A publisher with a different type or conflicting QoS contributes nothing to the replay,
    // although it was warned about above.
    if (!matches(*publisher, *subscription)) {
      continue;
    }
    // entry.sequence counts every publish, while history holds only the newest messages, so
    // numbering resumes where the kept messages start. With 5 published and 2 kept, sequence
    // starts at 3 and the kept messages get 4 and 5.
    uint64_t sequence = entry.sequence - entry.history.size();
    for (const auto & kept : entry.history) {
      backlog.push_back({kept.first, {kept.second, ++sequence}});
    }
  }
  // Each kept message carries the graph-wide publish_order_ value it was stamped with, so sorting
  // interleaves several publishers' histories in the order they were actually published.
  std::sort(backlog.begin(), backlog.end(), [](const auto & a, const auto & b) {
    return a.first < b.first;
  });
  // The replay runs while mutex_ is held, and deliver trims to the subscription's own depth, so a
  // keep-last depth of 1 ends with only the newest replayed message queued.
  for (const auto & item : backlog) {
    subscription->deliver(item.second.first, make_info(item.second.second));
  }
}

void Graph::publish(const PublisherBase & publisher, const std::shared_ptr<const void> & message)
{
  std::lock_guard<std::mutex> lock(mutex_);
  // After close(), every publish is dropped without delivery and without advancing the sequence
  // count.
  if (!open_) {
    return;
  }
  auto topic_it = topics_.find(publisher.get_topic_name());
  if (topic_it == topics_.end()) {
    return;
  }
  Topic & topic = topic_it->second;
  // The lookup is by address, so a publisher never passed to add_publisher finds no entry and its
  // message is dropped.
  auto entry = std::find_if(
    topic.publishers.begin(), topic.publishers.end(),
    [&publisher](const PublisherEntry & e) { return e.raw == &publisher; });
  if (entry == topic.publishers.end()) {
    return;
  }
  // The per-publisher count is advanced before delivery, so the first message is numbered 1.
  const uint64_t sequence = ++entry->sequence;
  const rclcpp::QoS qos = publisher.get_actual_qos();
  // Only transient-local publishers keep history; each kept item pairs the global publish order
  // with the message for later replay.
  if (is_transient_local(qos)) {
    entry->history.emplace_back(++publish_order_, message);
    if (qos.history() != HistoryPolicy::KeepAll) {
      // Keep-last with depth 0 still keeps one message, and keep-all keeps everything. With depth
      // 3, the fourth publish evicts the first.
      const size_t depth = qos.depth() == 0 ? 1 : qos.depth();
      while (entry->history.size() > depth) {
        entry->history.pop_front();
      }
    }
  }
  const rmw_message_info_t info = make_info(sequence);
  // Every matching live subscription receives the same message pointer and the same info value,
  // and delivery happens under mutex_.
  for (const auto & weak : topic.subscriptions) {
    auto subscription = weak.lock();
    if (subscription && matches(publisher, *subscription)) {
      subscription->deliver(message, info);
    }
  }
}

size_t Graph::count_publishers(const std::string & topic_name) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = topics_.find(topic_name);
  if (it == topics_.end()) {
    return 0;
  }
  // Counts live registrations regardless of type or QoS, and prunes nothing because the method is
  // const.
  return static_cast<size_t>(std::count_if(
    it->second.publishers.begin(), it->second.publishers.end(),
    [](const PublisherEntry & e) { return !e.publisher.expired(); }));
}

size_t Graph::count_subscribers(const std::string & topic_name) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = topics_.find(topic_name);
  if (it == topics_.end()) {
    return 0;
  }
  return static_cast<size_t>(std::count_if(
    it->second.subscriptions.begin(), it->second.subscriptions.end(),
    [](const std::weak_ptr<SubscriptionBase> & weak) { return !weak.expired(); }));
}

// Unlike count_subscribers, this counts only the subscriptions that would actually receive this
// publisher's messages.
size_t Graph::matched_subscriptions(const PublisherBase & publisher) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = topics_.find(publisher.get_topic_name());
  if (it == topics_.end()) {
    return 0;
  }
  size_t count = 0;
  for (const auto & weak : it->second.subscriptions) {
    auto subscription = weak.lock();
    if (subscription && matches(publisher, *subscription)) {
      ++count;
    }
  }
  return count;
}

size_t Graph::matched_publishers(const SubscriptionBase & subscription) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = topics_.find(subscription.get_topic_name());
  if (it == topics_.end()) {
    return 0;
  }
  size_t count = 0;
  for (const auto & entry : it->second.publishers) {
    auto publisher = entry.publisher.lock();
    if (publisher && matches(*publisher, subscription)) {
      ++count;
    }
  }
  return count;
}

// Several services may share one name; find_service picks among them by type.
void Graph::add_service(const std::shared_ptr<ServiceBase> & service)
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto & list = services_[service->get_service_name()];
  list.erase(
    std::remove_if(
      list.begin(), list.end(),
      [](const std::weak_ptr<ServiceBase> & weak) { return weak.expired(); }),
    list.end());
  list.push_back(service);
}

// Returns the first live service registered under the name with the given type. It returns null
// when the graph is closed or nothing matches.
std::shared_ptr<ServiceBase> Graph::find_service(
  const std::string & service_name, std::type_index service_type) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (!open_) {
    return nullptr;
  }
  auto it = services_.find(service_name);
  if (it == services_.end()) {
    return nullptr;
  }
  for (const auto & weak : it->second) {
    auto service = weak.lock();
    if (service && service->get_service_type() == service_type) {
      return service;
    }
  }
  return nullptr;
}

uint64_t Graph::add_client(const std::shared_ptr<ClientBase> & client)
{
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = clients_.begin(); it != clients_.end();) {
    // Expired clients are removed here, as each new client is added.
    it = it->second.expired() ? clients_.erase(it) : std::next(it);
  }
  // Ids come from a counter that only increments, so a removed client's id is not handed out again
  // and a late response to it finds no client.
  const uint64_t id = next_client_id_++;
  clients_[id] = client;
  return id;
}

std::shared_ptr<ClientBase> Graph::find_client(uint64_t client_id) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = clients_.find(client_id);
  // Returns null both for an unknown id and for a client that has been destroyed.
  return it == clients_.end() ? nullptr : it->second.lock();
}

void Graph::close()
{
  std::lock_guard<std::mutex> lock(mutex_);
  open_ = false;
}

bool Graph::is_open() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return open_;
}

// Succeeds only while the graph is open, and remembers that it ran. Once the graph is closed, a
// listener that had started throws a plain runtime_error, while one that never started reports an
// invalid context instead.
void Graph::start_listener()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (open_) {
    listener_started_ = true;
    return;
  }
  if (listener_started_) {
    throw std::runtime_error("GraphListener already shutdown");
  }
  throw_invalid_context("failed to initialize wait set");
}

}  // namespace detail
}  // namespace rclcpp
