// SIGINT and SIGTERM shut the default context down and wake every wait. A binary of its own:
// each case initialises and shuts down the global context.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <future>
#include <memory>

#include "rclcpp/rclcpp.hpp"
#include "rclcpp/wait_for_message.hpp"
#include "std_msgs/msg/header.hpp"

using Msg = std_msgs::msg::Header;

// The parameter is the signal to raise, and the instantiation below runs this same case once for
// SIGINT and once for SIGTERM.
class SignalHandler : public ::testing::TestWithParam<int>
{
};

TEST_P(SignalHandler, SignalStopsSpinWaitsAndRates)
{
  rclcpp::init(0, nullptr, rclcpp::InitOptions(), rclcpp::SignalHandlerOptions::All);
  ASSERT_TRUE(rclcpp::ok());
  ASSERT_TRUE(rclcpp::signal_handlers_installed());
  auto node = std::make_shared<rclcpp::Node>("signalled");
  auto sub = node->create_subscription<Msg>("never", 1, [](Msg::ConstSharedPtr) {});
  // Eight threads and a negative timeout, so the spin has nothing but the shutdown to end it.
  rclcpp::executors::MultiThreadedExecutor executor(
    rclcpp::ExecutorOptions(), 8, true, std::chrono::nanoseconds(-1));
  executor.add_node(node);

  // Four threads block in four different ways: a spin, a wait_for_message, a rate loop and a 60 s
  // sleep. The signal must end each of them.
  auto spinning = std::async(std::launch::async, [&] { executor.spin(); });
  auto waiting = std::async(std::launch::async, [&] {
    Msg out;
    try {
      return rclcpp::wait_for_message(
        out, sub, node->get_node_options().context(), std::chrono::seconds(60));
    } catch (const rclcpp::exceptions::RCLError &) {
      return false;  // began only after the signal: refused, as on Humble
    }
  });
  auto looping = std::async(std::launch::async, [] {
    rclcpp::WallRate rate(500.0);
    while (rclcpp::ok()) {
      rate.sleep();
    }
  });
  auto sleeping =
    std::async(std::launch::async, [] { return rclcpp::sleep_for(std::chrono::seconds(60)); });

  // The raise can come before some of the threads have begun to block. The catch in the waiting
  // lambda covers a wait that starts too late.
  std::raise(GetParam());

  const auto bound = std::chrono::seconds(10);
  // Each bound is 10 s, far below the 60 s waits, so a ready future shows the wait was cut short
  // and did not time out.
  EXPECT_EQ(spinning.wait_for(bound), std::future_status::ready);
  EXPECT_EQ(waiting.wait_for(bound), std::future_status::ready);
  EXPECT_EQ(looping.wait_for(bound), std::future_status::ready);
  EXPECT_EQ(sleeping.wait_for(bound), std::future_status::ready);
  EXPECT_FALSE(waiting.get());
  EXPECT_FALSE(sleeping.get());
  EXPECT_FALSE(rclcpp::ok());
  EXPECT_EQ(rclcpp::contexts::get_global_default_context()->shutdown_reason(), "signal handler");
  // What comes after the signal is refused (test_context_refusals.cpp has every entity).
  EXPECT_THROW(rclcpp::executors::SingleThreadedExecutor(), rclcpp::exceptions::RCLError);
  EXPECT_THROW(rclcpp::Node("after_the_signal"), rclcpp::exceptions::RCLError);

  // The signal has already shut the context down, so both calls report false.
  EXPECT_FALSE(rclcpp::shutdown());
  EXPECT_FALSE(rclcpp::shutdown());
  EXPECT_FALSE(rclcpp::signal_handlers_installed());
}

INSTANTIATE_TEST_SUITE_P(SigIntAndSigTerm, SignalHandler, ::testing::Values(SIGINT, SIGTERM));

TEST(Init, SecondInitWhileValidThrows)
{
  // A second init throws while the global context is still valid. The first shutdown after it then
  // reports true.
  rclcpp::init(0, nullptr);
  EXPECT_THROW(rclcpp::init(0, nullptr), rclcpp::ContextAlreadyInitialized);
  EXPECT_TRUE(rclcpp::shutdown());
  EXPECT_FALSE(rclcpp::ok());
}
