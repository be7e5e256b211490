// A session whose start meets a shut-down ROS (Ctrl-C while it starts) reports an interruption,
// never a broken scene or configuration: here every ROS object of it fails to be made. So does a
// call that comes after the shutdown (Ctrl-C between two calls), whose executor and graph wait
// are refused.
#include <string>

#include <gtest/gtest.h>

#include <rclcpp/rclcpp.hpp>

#include "e2e_support.hpp"
#include "orvanite_scene_sim/trash_pose_client.hpp"

namespace orvanite_demo_test
{
namespace
{

TEST(SessionStart, AfterShutdownIsAnInterruption)
{
  setenv("SPDLOG_STDOUT", "false", 1);
  rclcpp::init(0, nullptr);
  const orvanite_scene_sim::Scene scene = ShippedScene("lying_paper");
  rclcpp::shutdown();
  TemporaryPrefix prefix;
  try {
    orvanite_demo::DemoSession session(scene, prefix.path(), orvanite_demo::SessionOptions());
    FAIL() << "the session started after the shutdown";
  } catch (const orvanite_scene_sim::Interrupted & interrupted) {
    EXPECT_EQ(std::string(interrupted.what()), "interrupted while starting the detection node");
  }
}

TEST(SessionCall, AfterShutdownIsAnInterruption)
{
  setenv("SPDLOG_STDOUT", "false", 1);
  rclcpp::init(0, nullptr);
  const orvanite_scene_sim::Scene scene = ShippedScene("lying_paper");
  TemporaryPrefix prefix;
  orvanite_demo::DemoSession session(scene, prefix.path(), orvanite_demo::SessionOptions());
  rclcpp::shutdown();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    try {
      session.Call(orvanite_demo::DemoSession::ArmTrashPose::Request());
      ADD_FAILURE() << "a call was made after the shutdown";
    } catch (const orvanite_scene_sim::Interrupted & interrupted) {
      EXPECT_EQ(
        std::string(interrupted.what()),
        "interrupted while waiting for the service " + session.overlay().service_name());
    }
  }
}

}  // namespace
}  // namespace orvanite_demo_test
