// A shutdown of ROS (SIGINT, SIGTERM) during a request ends the service's wait for its cameras at
// the next poll, whatever detect_timeout_ms says, so the executor, which waits for the callback,
// and with it the process stop. A binary of its own: it shuts the global context down.
#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "support/camera_fixture.hpp"
#include "support/log_capture.hpp"
#include "support/poll_until.hpp"
#include "support/service_fixture.hpp"
#include "trash_pose_detection/detection_node.hpp"

namespace
{
using orvanite_protocol::srv::ArmTrashPose;
using orvanite_test::CameraFixture;
using orvanite_test::LogCapture;

// Only guards against a hang.
constexpr auto kBound = std::chrono::seconds(60);

long Count(const std::vector<std::string> & messages, const std::string & text)
{
  return std::count(messages.begin(), messages.end(), text);
}

TEST(DetectServiceShutdown, EveryCameraIsGivenUpAndTheSpinEndsWhateverTheTimeout)
{
  rclcpp::init(0, nullptr);
  CameraFixture fixture;
  // Two cameras without a driver: neither ever finishes a frame.
  for (int index : {1, 2}) {
    orvanite_test::WriteNumberedCameraFile(
      fixture, index,
      {{"cam_id", std::to_string(index)},
       {"is_detect_grab_pose", "false"},
       {"rgb_topic", "\"/cam" + std::to_string(index) + "/color\""},
       {"depth_topic", "\"/cam" + std::to_string(index) + "/depth\""}});
  }
  orvanite_test::ServiceSettings settings;
  settings.node_names = {"cam1_node", "cam2_node"};
  settings.detect_timeout_ms = "3600000";
  const auto node = std::make_shared<DetectionNode>(fixture.overlay().WriteConfig(
    "trash_pose_detect_config.yaml", orvanite_test::ServiceConfigYaml(settings)));
  // The service's clock stands still: only the shutdown can end its wait. The pause between polls
  // stays a real one, so that the callback does not spin; nothing depends on its length.
  node->SetWaitClock(
    [] { return std::chrono::steady_clock::time_point(); },
    [](std::chrono::steady_clock::duration period) { std::this_thread::sleep_for(period); });
  LogCapture capture;
  auto spinning = std::async(std::launch::async, [&node] { node->executor()->spin(); });

  const auto client_node = std::make_shared<rclcpp::Node>("shutdown_test_client");
  const auto client = client_node->create_client<ArmTrashPose>(settings.detect_service);
  ASSERT_TRUE(client->wait_for_service(kBound));
  auto pending = client->async_send_request(std::make_shared<ArmTrashPose::Request>());
  const std::string waiting = "[INFO] \x1b[2mwaiting detect to complete................\x1b[0m";
  ASSERT_TRUE(
    orvanite_test::PollUntil([&] { return Count(capture.Messages(), waiting) > 0; }, kBound));

  rclcpp::shutdown();
  ASSERT_EQ(spinning.wait_for(kBound), std::future_status::ready);
  const auto messages = capture.Messages();
  for (const char * id : {"1", "2"}) {
    const std::string cam = std::string("cam_") + id;
    EXPECT_EQ(
      Count(messages, "[WARN] " + cam + ": trash pose detect abandoned, ROS is shutting down"), 1)
      << cam;
    EXPECT_EQ(Count(messages, "[ERROR] " + cam + ": trash pose detect process timeout"), 0) << cam;
  }
  // Camera 2 is given up at its first look, without a pause.
  EXPECT_EQ(Count(messages, "[INFO] \x1b[2mis_camera_2_detect_done_: false\x1b[0m"), 1);
  EXPECT_EQ(
    Count(messages, "[INFO] ============================================== detect completed !"), 1);
}

}  // namespace
