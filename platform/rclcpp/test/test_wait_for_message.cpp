// wait_for_message and entity creation on a context that has shut down.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp/wait_for_message.hpp"
#include "test_helpers.hpp"

using test_helpers::make_msg;
using test_helpers::Msg;

namespace
{

// A context of its own, so that shutting it down leaves the test binary's context alone.
struct PrivateGraph
{
  rclcpp::Context::SharedPtr context = std::make_shared<rclcpp::Context>();
  rclcpp::Node::SharedPtr node;

  PrivateGraph()
  {
    context->init(0, nullptr);
    node = std::make_shared<rclcpp::Node>("waiter", rclcpp::NodeOptions().context(context));
  }
};

}  // namespace

TEST(WaitForMessage, TakesAQueuedOrLaterMessageWithoutTheCallback)
{
  auto node = std::make_shared<rclcpp::Node>("wait_node");
  bool callback_ran = false;
  auto sub = node->create_subscription<Msg>(
    "info", 1, [&callback_ran](Msg::ConstSharedPtr) { callback_ran = true; });
  auto pub = node->create_publisher<Msg>("info", 1);
  pub->publish(make_msg("queued"));
  Msg out;
  auto context = node->get_node_options().context();
  ASSERT_TRUE(rclcpp::wait_for_message(out, sub, context, std::chrono::seconds(5)));
  EXPECT_EQ(out.frame_id, "queued");

  std::thread later([&pub] { pub->publish(make_msg("later")); });
  EXPECT_TRUE(rclcpp::wait_for_message(out, sub, context, std::chrono::seconds(60)));
  later.join();
  EXPECT_EQ(out.frame_id, "later");
  EXPECT_FALSE(callback_ran);
}

TEST(WaitForMessage, FalseAtTheTimeout)
{
  auto node = std::make_shared<rclcpp::Node>("timeout_node");
  auto sub = node->create_subscription<Msg>("silent", 1, [](Msg::ConstSharedPtr) {});
  Msg out;
  EXPECT_FALSE(rclcpp::wait_for_message(
    out, sub, node->get_node_options().context(), std::chrono::milliseconds(30)));
  EXPECT_FALSE(rclcpp::wait_for_message(out, node, "silent", std::chrono::milliseconds(30)));
}

TEST(WaitForMessage, NodeOverloadSubscribesForTheWait)
{
  auto node = std::make_shared<rclcpp::Node>("overload_node");
  auto pub = node->create_publisher<Msg>("camera_info", 1);
  auto waiting = std::async(std::launch::async, [&node] {
    Msg out;
    const bool got = rclcpp::wait_for_message(out, node, "camera_info", std::chrono::seconds(60));
    return got ? out.frame_id : std::string("none");
  });
  // Publish until the wait's own subscription exists and has taken a message.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waiting.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready &&
         std::chrono::steady_clock::now() < deadline) {
    pub->publish(make_msg("intrinsics"));
  }
  EXPECT_EQ(waiting.get(), "intrinsics");
}

TEST(WaitForMessage, ShutdownEndsTheWaitAtOnce)
{
  enum Outcome
  {
    kTaken,
    kWoken,
    kRefused
  };
  // A wait that begins only after the shutdown is refused (test_context_refusals.cpp), so the
  // shutdown comes once the waiter sleeps in its wait. A thread asleep for another reason before
  // its wait is met with a refusal, and the next attempt tries again.
  bool woken = false;
  for (int attempt = 0; attempt < 20 && !woken; ++attempt) {
    PrivateGraph graph;
    auto sub = graph.node->create_subscription<Msg>("never", 1, [](Msg::ConstSharedPtr) {});
    std::atomic<pid_t> tid{0};
    auto waiting = std::async(std::launch::async, [&] {
      Msg out;
      tid = test_helpers::this_thread_id();
      try {
        return rclcpp::wait_for_message(out, sub, graph.context, std::chrono::seconds(60)) ? kTaken
                                                                                           : kWoken;
      } catch (const rclcpp::exceptions::RCLError &) {
        return kRefused;
      }
    });
    ASSERT_TRUE(test_helpers::poll_until(
      [&] { return tid != 0 && test_helpers::thread_state(tid) == 'S'; }, std::chrono::seconds(10)))
      << "the waiter never slept";
    graph.context->shutdown("test");
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const Outcome outcome = waiting.get();
    EXPECT_NE(outcome, kTaken);
    woken = outcome == kWoken;
  }
  EXPECT_TRUE(woken);
}

TEST(WaitForMessage, ASecondShutdownReportsFalse)
{
  PrivateGraph graph;
  EXPECT_TRUE(graph.context->shutdown("test"));
  EXPECT_FALSE(graph.context->shutdown("again"));
}
