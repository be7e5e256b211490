// A shutdown of ROS at any moment is an interruption for the player and the client: before they
// start, before a call and while a call waits for its answer, however long its time-out.
#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <rclcpp/rclcpp.hpp>

#include "orvanite_scene_sim/scene_loader.hpp"
#include "orvanite_scene_sim/scene_player.hpp"
#include "orvanite_scene_sim/trash_pose_client.hpp"

namespace orvanite_scene_sim
{
namespace
{
using ArmTrashPose = TrashPoseClient::ArmTrashPose;

constexpr char kService[] = "/orvanite_arm_trash_detect/arm_trash_pose";
constexpr char kInterruptedCall[] =
  "interrupted while waiting for the service /orvanite_arm_trash_detect/arm_trash_pose";
// Only guards against a hang; no case waits for it.
constexpr auto kBound = std::chrono::seconds(60);
constexpr auto kMinutes = std::chrono::minutes(10);

template <typename Step>
void ExpectInterrupted(Step step, const std::string & expected)
{
  try {
    step();
    ADD_FAILURE() << "no interruption";
  } catch (const Interrupted & interrupted) {
    EXPECT_EQ(std::string(interrupted.what()), expected);
  }
}

TEST(Interruption, ShutdownAtAnyMomentIsAnInterruption)
{
  rclcpp::init(0, nullptr);
  const Scene scene = LoadScene(std::string(SCENES_DIR) + "/lying_paper.yaml");
  // A service that nobody spins: a request to it is never answered.
  const auto server = std::make_shared<rclcpp::Node>("unanswering_server");
  const auto service = server->create_service<ArmTrashPose>(
    kService, [](ArmTrashPose::Request::SharedPtr, ArmTrashPose::Response::SharedPtr) {});
  TrashPoseClient waiting_client(kService);
  TrashPoseClient later_client(kService);
  auto call = std::async(std::launch::async, [&waiting_client] {
    ExpectInterrupted(
      [&waiting_client] { waiting_client.Call(ArmTrashPose::Request(), kMinutes); },
      kInterruptedCall);
  });

  rclcpp::shutdown();
  ASSERT_EQ(call.wait_for(kBound), std::future_status::ready);
  call.get();
  for (int attempt = 1; attempt <= 2; ++attempt) {
    SCOPED_TRACE("attempt " + std::to_string(attempt));
    ExpectInterrupted(
      [&later_client] { later_client.Call(ArmTrashPose::Request(), kMinutes); }, kInterruptedCall);
    ExpectInterrupted(
      [&scene] { ScenePlayer player(scene, 10.0); }, "interrupted while starting the scene player");
  }
}

}  // namespace
}  // namespace orvanite_scene_sim
