// Template members of rclcpp::Node.
#ifndef RCLCPP__NODE_IMPL_HPP_
#define RCLCPP__NODE_IMPL_HPP_

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "rclcpp/node.hpp"

namespace rclcpp
{

// Constructs the publisher against this node's base and registers it with the node. Unlike the
// other factories here, it passes no callback group along.
template <typename MessageT, typename AllocatorT, typename PublisherT>
std::shared_ptr<PublisherT> Node::create_publisher(
  const std::string & topic_name, const rclcpp::QoS & qos,
  const PublisherOptionsWithAllocator<AllocatorT> & options)
{
  auto publisher = std::make_shared<PublisherT>(*node_base_, topic_name, qos, options);
  node_base_->add_publisher(publisher);
  return publisher;
}

// The user callback is first moved into an AnySubscriptionCallback, which the subscription then
// takes by move. The subscription is registered under options.callback_group.
template <typename MessageT, typename CallbackT, typename AllocatorT, typename SubscriptionT>
std::shared_ptr<SubscriptionT> Node::create_subscription(
  const std::string & topic_name, const rclcpp::QoS & qos, CallbackT && callback,
  const SubscriptionOptionsWithAllocator<AllocatorT> & options)
{
  AnySubscriptionCallback<MessageT, AllocatorT> any_callback;
  any_callback.set(std::forward<CallbackT>(callback));
  auto subscription =
    std::make_shared<SubscriptionT>(*node_base_, topic_name, qos, std::move(any_callback), options);
  node_base_->add_subscription(subscription, options.callback_group);
  return subscription;
}

// duration_cast to nanoseconds truncates toward zero. For example, duration<double,
// std::micro>(1.5) becomes 1500 ns, and any period under 1 ns becomes 0. The timer is built with
// the node's context, so TimerBase throws if that context is no longer valid.
template <typename DurationRepT, typename DurationT, typename CallbackT>
typename rclcpp::WallTimer<CallbackT>::SharedPtr Node::create_wall_timer(
  std::chrono::duration<DurationRepT, DurationT> period, CallbackT callback,
  rclcpp::CallbackGroup::SharedPtr group)
{
  auto timer = std::make_shared<rclcpp::WallTimer<CallbackT>>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(period), std::move(callback),
    node_base_->get_context());
  node_base_->add_timer(timer, group);
  return timer;
}

// The client resolves the service name through the node base and is then registered with the node
// in the given group.
template <typename ServiceT>
typename rclcpp::Client<ServiceT>::SharedPtr Node::create_client(
  const std::string & service_name, const rmw_qos_profile_t &,
  rclcpp::CallbackGroup::SharedPtr group)
{
  auto client = std::make_shared<rclcpp::Client<ServiceT>>(*node_base_, service_name);
  node_base_->add_client(client, group);
  return client;
}

// As with subscriptions, the callback is wrapped in an AnyServiceCallback and moved into the
// service, which is then registered in the given group.
template <typename ServiceT, typename CallbackT>
typename rclcpp::Service<ServiceT>::SharedPtr Node::create_service(
  const std::string & service_name, CallbackT && callback, const rmw_qos_profile_t &,
  rclcpp::CallbackGroup::SharedPtr group)
{
  AnyServiceCallback<ServiceT> any_callback;
  any_callback.set(std::forward<CallbackT>(callback));
  auto service =
    std::make_shared<rclcpp::Service<ServiceT>>(*node_base_, service_name, std::move(any_callback));
  node_base_->add_service(service, group);
  return service;
}

}  // namespace rclcpp

#endif  // RCLCPP__NODE_IMPL_HPP_
