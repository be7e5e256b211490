/*
 * Builds the cameras and the ArmTrashPose service from one YAML file, then answers each request by
 * polling the cameras in order. The constructor reads two radii, a time-out and the camera node
 * names, and builds one rclcpp node and one CameraDetectionNode per name, refusing a repeated
 * cam_id. It adds every node to one multi-threaded executor before it creates the service node and
 * the service. DetectCallback asks every camera to detect, then waits on each through now_ and
 * pause_. It then chooses a target by aim point or by nearness, according to that camera's mode.
 * run spins the executor on a thread of its own until ROS stops.
 */
#include "trash_pose_detection/detection_node.hpp"

#include <chrono>
#include <cmath>
#include <cstdint>
#include <thread>
#include <utility>

#include "camera_detection_node/camera_config.hpp"
#include "camera_detection_node/camera_detection_node.hpp"
#include "camera_detection_node/config_named_entity.hpp"
#include "common/ansi_colors.hpp"
#include "common/config_ranges.hpp"
#include "common/error_code.hpp"
#include "common/logger.hpp"
#include "common/yaml_config_reader.hpp"

namespace
{
// Every key this file reads sits under this map of the service configuration file.
constexpr char kConfigMap[] = "orvanite_arm_trash_detect";
// With the default detect_timeout_ms_ of 600, a camera is polled about sixty times before it is
// given up.
constexpr auto kPollPeriod = std::chrono::milliseconds(10);

// Each camera node and the service node take these options: parameters given as overrides are
// declared automatically, so the nodes can read them without declaring each one.
rclcpp::NodeOptions CameraNodeOptions()
{
  rclcpp::NodeOptions options;
  options.automatically_declare_parameters_from_overrides(true);
  return options;
}

// The code and its text are set together, so each later call in DetectCallback overwrites an
// earlier one, and the response keeps the last code set.
void SetError(orvanite_protocol::srv::ArmTrashPose::Response & response, orvanite::ErrorCode code)
{
  response.error_code = code;
  response.error_msg = orvanite::ErrorCodeText(code);
}

// The file of the camera at `index` of trash_detect_node_array: cam1_detect_config.yaml first.
std::string CameraConfigPath(std::size_t index)
{
  return PackageConfigPath("cam" + std::to_string(index + 1) + "_detect_config.yaml");
}

// SteadyNow and Sleep are the defaults of now_ and pause_; SetWaitClock replaces them.
std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }

void Sleep(std::chrono::steady_clock::duration period) { std::this_thread::sleep_for(period); }

// duration_cast truncates. A wait of 600.9 ms counts as 600, which is not above a 600 ms time-out,
// so the wait goes on; 601.0 ms counts as 601 and gives the camera up.
int64_t WholeMilliseconds(std::chrono::steady_clock::duration elapsed)
{
  return std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}
}  // namespace

DetectionNode::DetectionNode(const std::string & config_path) : now_(SteadyNow), pause_(Sleep)
{
  // The executor runs eight threads with yield-before-execute and no spin time-out (-1 ns), so
  // other callbacks keep running while DetectCallback blocks in its polling loop.
  executor_ = std::make_shared<rclcpp::executors::MultiThreadedExecutor>(
    rclcpp::ExecutorOptions(), 8, true, std::chrono::nanoseconds(-1));

  // The reader throws ConfigError on an unreadable file or a repeated key, so nothing is built
  // before the file loads.
  const orvanite::YamlConfigReader reader(config_path);
  namespace range = orvanite::config_range;
  max_grab_radius_ = reader.ReadInRange(kConfigMap, "max_grab_radius", range::kChoiceRadius);
  aim_grab_radius_ = reader.ReadInRange(kConfigMap, "aim_grab_radius", range::kChoiceRadius);
  detect_timeout_ms_ = reader.ReadInRange(kConfigMap, "detect_timeout_ms", range::kDetectTimeoutMs);
  // An empty list is allowed and only warned about.
  const auto node_names = reader.ReadList<std::string>(kConfigMap, "trash_detect_node_array");

  cam_num_ = node_names.size();
  LOG_INFO("cam_num_: {}", cam_num_);
  // With no camera, DetectCallback's loop never runs and the response keeps its default error
  // code, which the warning gives as 0.
  if (node_names.empty()) {
    LOG_WARN(
      "{}", reader.Describe(
              std::string(kConfigMap) + "/trash_detect_node_array",
              "empty list, no camera is built and every request is answered with code 0"));
  }
  // Both vectors are sized before the loop, so RefuseRepeatedCameraId can index every earlier
  // camera.
  camera_detection_nodes_.resize(cam_num_);
  camera_nodes_.resize(cam_num_);

  for (std::size_t i = 0; i < cam_num_; ++i) {
    const std::string node_key =
      std::string(kConfigMap) + "/trash_detect_node_array[" + std::to_string(i) + "]";
    camera_nodes_[i] = orvanite::CreateConfigNamed(reader, node_key, [&] {
      return std::make_shared<rclcpp::Node>(node_names[i], CameraNodeOptions());
    });
    // Camera i reads cam<i+1>_detect_config.yaml. It is built before the check below because its
    // cam_id_ comes from that file.
    camera_detection_nodes_[i] =
      std::make_shared<CameraDetectionNode>(camera_nodes_[i], CameraConfigPath(i));
    // The check runs after each camera is built, so a repeated id throws before that camera's node
    // joins the executor.
    RefuseRepeatedCameraId(i);
    executor_->add_node(camera_nodes_[i], true);
  }

  node_ = std::make_shared<rclcpp::Node>("orvanite_arm_trash_detect_node", CameraNodeOptions());
  executor_->add_node(node_, true);

  // Read only now: a bad service name is found after every camera was built.
  const std::string service_name = reader.Read<std::string>(kConfigMap, "detect_service");
  // A mutually exclusive group: even on eight threads at most one DetectCallback runs at a time,
  // so two requests never share the cameras' RequestDetect and wait.
  callback_group_ = node_->create_callback_group(rclcpp::CallbackGroupType::MutuallyExclusive);
  // The std::bind holds a raw `this`, so the service must not outlive this DetectionNode.
  service_ = orvanite::CreateConfigNamed(reader, std::string(kConfigMap) + "/detect_service", [&] {
    return node_->create_service<ArmTrashPose>(
      service_name,
      std::bind(&DetectionNode::DetectCallback, this, std::placeholders::_1, std::placeholders::_2),
      rmw_qos_profile_services_default, callback_group_);
  });
}

// Each index is checked against every earlier one as the cameras are built, so every pair is
// compared once. With cam_ids 1, 2, 1, index 2 matches index 0, and the error names
// cam3_detect_config.yaml and cam1_detect_config.yaml.
void DetectionNode::RefuseRepeatedCameraId(std::size_t index) const
{
  const int cam_id = camera_detection_nodes_[index]->cam_id_;
  for (std::size_t earlier = 0; earlier < index; ++earlier) {
    if (camera_detection_nodes_[earlier]->cam_id_ == cam_id) {
      // Log lines, topics, frames and GrabTrashCloud tell the cameras apart by this number only.
      throw orvanite::ConfigError(orvanite::ConfigProblem(
        CameraConfigPath(index), CameraKeyPath("cam_id"),
        std::to_string(cam_id) + " is already the cam_id of " + CameraConfigPath(earlier)));
    }
  }
}

void DetectionNode::run()
{
  // spin blocks until the context shuts down; the main thread only checks rclcpp::ok at 500 Hz.
  std::thread executor_thread([this]() {
    LOG_INFO(kBoldCyan + "DetectionNode executor thread start!" + kReset);
    executor_->spin();
  });
  rclcpp::WallRate rate(500);
  while (rclcpp::ok()) {
    rate.sleep();
  }
  // The join returns once spin has returned after shutdown; the TF listeners are stopped only
  // after that.
  executor_thread.join();
  for (const auto & camera : camera_detection_nodes_) {
    camera->StopTfListener();
  }
}

void DetectionNode::SetWaitClock(WaitClock now, WaitPause pause)
{
  now_ = std::move(now);
  pause_ = std::move(pause);
}

void DetectionNode::DetectCallback(
  const std::shared_ptr<ArmTrashPose::Request> request,
  std::shared_ptr<ArmTrashPose::Response> response)
{
  LOG_INFO("Start detect ====================================================");
  LOG_INFO("Received cmd: {}  cam_choice: {}", request->cmd, static_cast<int>(request->cam_choice));
  // t0 times the whole callback for the cost line at its end.
  const auto t0 = now_();

  // Every camera gets its request before any wait begins. Each camera's time-out starts when its
  // own wait starts, so two cameras at 600 ms can hold a request for about 1.2 s.
  for (const auto & camera : camera_detection_nodes_) {
    camera->RequestDetect();
  }

  // The executor, and so the process's exit on SIGINT or SIGTERM, waits for this callback: once
  // ROS has shut down, a camera still at work is given up as on a time-out, whatever is left of it.
  const rclcpp::Context::SharedPtr context = node_->get_node_base_interface()->get_context();
  for (const auto & camera : camera_detection_nodes_) {
    const int cam_id = camera->cam_id_;
    const auto start = now_();
    bool given_up = false;
    while (!camera->IsDetectDone()) {
      LOG_INFO(kDim + "is_camera_{}_detect_done_: {}" + kReset, cam_id, camera->IsDetectDone());
      LOG_INFO(kDim + "waiting detect to complete................" + kReset);
      // The shutdown check comes before the time-out check, so after shutdown the camera is given
      // up at once, not after the rest of its time-out.
      if (!rclcpp::ok(context)) {
        LOG_WARN("cam_{}: trash pose detect abandoned, ROS is shutting down", cam_id);
        camera->AbandonDetect();
        given_up = true;
        break;
      }
      if (WholeMilliseconds(now_() - start) > detect_timeout_ms_) {
        LOG_ERROR("cam_{}: trash pose detect process timeout", cam_id);
        camera->AbandonDetect();
        given_up = true;
        break;
      }
      pause_(kPollPeriod);
    }
    // A camera given up leaves the response code as it was: an earlier camera's error, or the
    // default.
    if (given_up) {
      continue;
    }

    const std::vector<TrashInfo> trash_infos = camera->CollectTrashInfos();
    // An empty result sets TRASH_POSE_LIST_EMPTY and moves on; a later camera can still overwrite
    // that code.
    if (trash_infos.empty()) {
      LOG_INFO(kYellow + "cam_{}: failed to detect trash need to grab!" + kReset, cam_id);
      SetError(*response, orvanite::TRASH_POSE_LIST_EMPTY);
      continue;
    }
    LOG_INFO(kDim + "cam_{}: detected trash need to grab!" + kReset, cam_id);

    // The mode belongs to the camera, so cameras of one node may choose their targets in different
    // ways.
    const bool chosen = camera->is_grab_aim_trash_
                          ? ChooseTargetTrashInfo(trash_infos, request, response)
                          : ChooseNearestTrashInfo(trash_infos, response);
    // The first camera that chooses wins: break leaves later cameras' results uncollected,
    // although those cameras were asked to detect.
    if (chosen) {
      LOG_INFO(kBoldGreen + "cam_{}: Choosed target trash need to grab!" + kReset, cam_id);
      SetError(*response, orvanite::NONE);
      break;
    }
    LOG_INFO(kYellow + "cam_{}: failed to choose target trash!" + kReset, cam_id);
    // This failure code stays unless a later camera chooses a target or sets another error.
    SetError(*response, orvanite::NO_TARGET_TRASH_CHOOSED);
  }

  LOG_INFO(kMagenta + "Detect callback cost {} ms" + kReset, WholeMilliseconds(now_() - t0));
  LOG_INFO("============================================== detect completed !");
  LOG_INFO("-----------------------------------------------------------------");
}

bool DetectionNode::ChooseTargetTrashInfo(
  std::vector<TrashInfo> trash_infos, const std::shared_ptr<ArmTrashPose::Request> request,
  std::shared_ptr<ArmTrashPose::Response> response)
{
  if (trash_infos.empty()) {
    return false;
  }
  // Starting at the radius lets only records strictly inside it win. With a radius of 0.05 and
  // distances 0.04, 0.03, 0.03, the second record is kept, because the third is not strictly
  // nearer.
  float d_min = aim_grab_radius_;
  const auto & aim = request->aim_trash_info.map_pose.position;
  LOG_WARN("aim_trash_info.map_pose: x:{:.3f}, y:{:.3f}, z:{:.3f},", aim.x, aim.y, aim.z);

  bool chosen = false;
  for (std::size_t k = 0; k < trash_infos.size(); ++k) {
    const auto & position = trash_infos[k].map_pose.position;
    LOG_INFO(
      "trash_infos[{}].map_pose: x:{:.3f}, y:{:.3f}, z:{:.3f},", k, position.x, position.y,
      position.z);
    // The difference is taken in double and then narrowed to float.
    const float dx = static_cast<float>(position.x - aim.x);
    const float dy = static_cast<float>(position.y - aim.y);
    const float dz = static_cast<float>(position.z - aim.z);
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    LOG_INFO(
      kDim +
        "Distance from target to aim trash is: dx:{:.3f}, dy:{:.3f}, "
        "dz:{:.3f}, d:{:.3f}" +
        kReset,
      dx, dy, dz, d);
    if (d < d_min) {
      response->target_trash_info = trash_infos[k];
      LOG_INFO(kDim + "d_min is now:{}" + kReset, d);
      d_min = d;
      chosen = true;
    }
  }
  return chosen;
}

bool DetectionNode::ChooseNearestTrashInfo(
  const std::vector<TrashInfo> & trash_infos, std::shared_ptr<ArmTrashPose::Response> response)
{
  // Measured on grab_pose, not map_pose, as the norm of its position. With a maximum of 1.0, a
  // position of (0.6, 0, 0.8) has n = 1.0, which is not below the maximum, so it is refused.
  float d_min = max_grab_radius_;
  bool chosen = false;
  for (const auto & trash_info : trash_infos) {
    const auto & position = trash_info.grab_pose.position;
    const float x = static_cast<float>(position.x);
    const float y = static_cast<float>(position.y);
    const float z = static_cast<float>(position.z);
    const float n = std::sqrt(x * x + y * y + z * z);
    if (n < d_min) {
      response->target_trash_info = trash_info;
      d_min = n;
      chosen = true;
    }
  }
  return chosen;
}
