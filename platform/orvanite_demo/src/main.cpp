// orvanite_demo: the detection system on a synthetic scene, in one process (orvanite_demo --help
// for the options). Without a scene file it plays the shipped several_litter scene.
#include <algorithm>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <ament_index_cpp/get_package_share_directory.hpp>
#include <rclcpp/rclcpp.hpp>

#include "answer_note.hpp"
#include "arguments.hpp"
#include "output_folder.hpp"
#include "orvanite_demo/demo_session.hpp"
#include "orvanite_demo/error_table.hpp"
#include "orvanite_demo/grasp_check.hpp"
#include "orvanite_scene_sim/ground_truth.hpp"
#include "orvanite_scene_sim/scene_loader.hpp"

namespace
{
namespace fs = std::filesystem;
using orvanite_demo::Arguments;

// 128 + SIGINT, as a shell reports a command ended by Ctrl-C.
constexpr int kStatusInterrupted = 130;

// The debug files of one camera folder written since `since`: annotated images and clouds,
// newest name last.
void PrintDebugFiles(const fs::path & folder, fs::file_time_type since)
{
  // Entries written at or after `since` are kept; older ones, left by earlier runs in the same
  // folder, are skipped.
  std::vector<std::string> images;
  std::size_t clouds = 0;
  if (fs::exists(folder)) {
    for (const auto & entry : fs::directory_iterator(folder)) {
      if (entry.last_write_time() < since) {
        continue;
      }
      const std::string name = entry.path().filename().string();
      // 14 is the length of "[detected].jpg"; the size test keeps the compare inside the name.
      if (name.size() > 14 && name.compare(name.size() - 14, 14, "[detected].jpg") == 0) {
        images.push_back(entry.path().string());
      } else if (entry.path().extension() == ".ply") {
        ++clouds;
      }
    }
  }
  std::sort(images.begin(), images.end());
  std::cout << "debug files in " << folder.string() << ": " << images.size()
            << " annotated images, " << clouds << " PLY clouds\n";
  if (!images.empty()) {
    std::cout << "  latest annotated image: " << images.back() << "\n";
  }
}

void PrintGraspError(
  const std::vector<orvanite_scene_sim::ObjectTruth> & truths,
  const orvanite_demo::DemoSession::ArmTrashPose::Response & response)
{
  const auto & pose = response.target_trash_info.grab_pose;
  // Takes the object whose truth lies nearest the grasp position in x and y; truths must not be
  // empty, which the caller checks.
  const auto & truth =
    truths[orvanite_demo::NearestObject(truths, {pose.position.x, pose.position.y})];
  const auto error = orvanite_demo::ErrorOf(truth, pose);
  // Errors are multiplied by 1000 for millimetres: 0.0123 becomes 12.3 mm.
  std::cout << "# grasps " << truth.name << ": " << error.horizontal * 1000.0
            << " mm from its true grasp point in the floor plane, " << error.vertical * 1000.0
            << " mm in height\n";
}

std::string SceneSize(const orvanite_scene_sim::Scene & scene)
{
  std::size_t pixels = 0;
  for (const auto & camera : scene.cameras) {
    // Widened before multiplying so the product is not formed in int; one 640 by 480 camera gives
    // 307200.
    pixels += static_cast<std::size_t>(camera.intrinsics.width) * camera.intrinsics.height;
  }
  return std::to_string(scene.cameras.size()) + " camera(s), " + std::to_string(pixels) + " pixels";
}

int RunCalls(const orvanite_scene_sim::Scene & scene, const Arguments & arguments)
{
  orvanite_demo::SessionOptions options;
  // Options left empty keep the shipped values; debug is only ever switched on here, never off.
  options.overlay.max_grab_radius = arguments.max_grab_radius;
  options.overlay.detect_timeout_ms = arguments.detect_timeout_ms;
  if (arguments.debug) {
    options.overlay.debug = true;
  }
  std::vector<std::string> cameras;
  for (const auto & camera : scene.cameras) {
    cameras.push_back(camera.name);
  }
  const auto truths = orvanite_scene_sim::GroundTruth(scene);
  // Earlier runs may have left files in the same folders: list only this run's.
  const auto run_start = fs::file_time_type::clock::now();
  // Filled while the session exists but read after it has gone, so it lives outside the block.
  std::vector<fs::path> debug_folders;
  int status = 0;
  {
    std::cout << "rendering the scene (" << SceneSize(scene)
              << ") and starting the detection node ..." << std::endl;
    // Leaving this block destroys the session, which cancels the node's executor until its spin
    // thread ends and joins it, before the debug files are listed.
    orvanite_demo::DemoSession session(scene, arguments.output, options);
    for (std::size_t i = 0; i < scene.cameras.size(); ++i) {
      debug_folders.push_back(session.overlay().DebugFolder(i));
    }
    std::cout << "configuration overlay (first on AMENT_PREFIX_PATH): "
              << session.overlay().prefix().string() << "\n"
              << "waiting for the node's first frame and answer ..." << std::endl;
    for (int call = 1; call <= arguments.calls; ++call) {
      orvanite_demo::DemoSession::ArmTrashPose::Response response;
      try {
        // An interruption leaves the loop with status 130 but still leaves the block normally, so
        // the debug summary still prints; any other error from Call propagates to main and gives
        // status 1.
        response = session.Call(orvanite_demo::DemoSession::ArmTrashPose::Request());
      } catch (const orvanite_scene_sim::Interrupted &) {
        std::cout << "interrupted while waiting for answer " << call << " of " << arguments.calls
                  << std::endl;
        status = kStatusInterrupted;
        break;
      }
      std::cout << "--- answer " << call << " of " << arguments.calls << " (service "
                << session.overlay().service_name() << ")\n"
                << orvanite_scene_sim::ResponseYaml(response);
      // A failed answer gets a note naming the cameras; a good one is compared with the truth only
      // when the scene has objects.
      if (response.error_code != orvanite_demo::kErrorCodeNone) {
        std::cout << orvanite_demo::AnswerNote(response.error_code, cameras, false) << "\n";
      } else if (!truths.empty()) {
        PrintGraspError(truths, response);
      }
    }
    std::cout << "stopping the detection node ..." << std::endl;
  }
  // The node has stopped: no debug file is still being written.
  for (const fs::path & folder : debug_folders) {
    PrintDebugFiles(folder, run_start);
  }
  return status;
}

int Run(const Arguments & arguments)
{
  // An empty scene_file means no scene was named, so the shipped scene is taken from the scene
  // package's share folder.
  const std::string scene_file =
    arguments.scene_file.empty()
      ? ament_index_cpp::get_package_share_directory("orvanite_scene_sim") +
          "/scenes/several_litter.yaml"
      : arguments.scene_file;
  // A scene without floor_z lies on the floor the shipped configuration assumes.
  const orvanite_scene_sim::Scene scene =
    orvanite_scene_sim::LoadScene(scene_file, orvanite_demo::ShippedFloorZ());
  std::cout << "scene " << scene_file << ": " << scene.cameras.size() << " cameras, "
            << scene.objects.size() << " objects\n";
  // The error table builds its own runs under DIR/error_table; no session is started here for it.
  if (!arguments.error_table) {
    return RunCalls(scene, arguments);
  }
  try {
    std::cout << orvanite_demo::GraspErrorTable(scene, arguments.output / "error_table", std::cout);
  } catch (const orvanite_scene_sim::Interrupted &) {
    std::cout << "interrupted: no table" << std::endl;
    return kStatusInterrupted;
  }
  return 0;
}
}  // namespace

int main(int argc, char ** argv)
{
  // Every line reaches a pipe as it is written, so progress shows while the node works.
  std::cout << std::unitbuf;
  // Initialised before parsing, so remove_ros_arguments can strip ROS arguments; element 0 of its
  // result is the program name, hence the +1 below.
  rclcpp::init(argc, argv);
  int status = 0;
  try {
    const std::vector<std::string> args = rclcpp::remove_ros_arguments(argc, argv);
    const Arguments arguments = orvanite_demo::ParseArguments({args.begin() + 1, args.end()});
    // Help takes no output folder, so it neither creates nor locks one.
    if (arguments.help) {
      std::cout << orvanite_demo::UsageText();
    } else {
      // Held until the run ends: nothing of it is written before, nothing after.
      const orvanite_demo::OutputFolder output(arguments.output);
      // The folder lock is released when Run returns or when an exception unwinds past it, before
      // any catch below runs.
      status = Run(arguments);
    }
  } catch (const orvanite_demo::UsageError & e) {
    std::cerr << "orvanite_demo: " << e.what() << " (orvanite_demo --help shows the options)\n";
    status = 2;
  } catch (const orvanite_demo::FolderInUse & e) {
    std::cerr << "orvanite_demo: " << e.what() << "\n";
    status = 2;
  } catch (const orvanite_scene_sim::Interrupted & e) {
    std::cout << e.what() << std::endl;
    status = kStatusInterrupted;
  } catch (const std::exception & e) {
    std::cerr << "orvanite_demo: " << e.what() << "\n";
    status = 1;
  }
  // Reached on every path the catches handle, so ROS is shut down before the status is returned.
  rclcpp::shutdown();
  return status;
}
