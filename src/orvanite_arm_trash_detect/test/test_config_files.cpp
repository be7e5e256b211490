// Every configuration file the node reads, as the node reads it at start-up: a number outside
// the range of config_ranges.hpp, a window's minimum above its maximum, a key given twice, and a
// path that names no readable file, stop start-up with a ConfigError naming the file and the key.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include "common/yaml_config_reader.hpp"
#include "support/camera_fixture.hpp"
#include "support/rclcpp_environment.hpp"
#include "support/service_fixture.hpp"
#include "trash_pose_detection/detection_node.hpp"

namespace
{
using orvanite_test::CameraFixture;

// Names only; PathOf joins each to the fixture's config folder, and the range and mistake tables
// give their errors after that joined path.
constexpr char kServiceFile[] = "trash_pose_detect_config.yaml";
constexpr char kCameraFile[] = "cam1_detect_config.yaml";
constexpr char kEstimatorFile[] = "cam1_pose_estimate_config.yaml";

// A fixture of the service with one camera, every file as shipped or as the camera tests use it.
class NodeFiles
{
public:
  // Each construction writes the camera file and then a service file naming the single node
  // cam1_node. The path WriteConfig returns is kept, and StartUpError always starts the service
  // from it.
  NodeFiles()
  {
    fixture_.WriteCameraFile();
    orvanite_test::ServiceSettings settings;
    settings.node_names = {"cam1_node"};
    service_path_ =
      fixture_.overlay().WriteConfig(kServiceFile, orvanite_test::ServiceConfigYaml(settings));
  }

  // Builds the path without checking that it exists, so it also serves for names MakeFolder has
  // turned into folders and for the prefixes of expected messages.
  std::string PathOf(const std::string & file) const
  {
    return (fixture_.overlay().ConfigDir() / file).string();
  }

  // Sets `map`/`key` (`key` at the root when `map` is empty) of `file` to the YAML `value`.
  void Set(
    const std::string & file, const std::string & map, const std::string & key,
    const std::string & value) const
  {
    // The file is parsed and written back whole, so each call drops the original layout and any
    // comments. The cases that expect line numbers therefore apply no Set edits and count lines in
    // the text the fixture wrote.
    YAML::Node document = YAML::LoadFile(PathOf(file));
    // YAML::Node is a handle, so parent refers into document and the assignment below changes
    // document itself; indexing a missing map on the non-const node adds it once something is
    // assigned.
    YAML::Node parent = map.empty() ? document : document[map];
    // The value is parsed as YAML rather than stored as a string: "-1" becomes a number, "[1, 24]"
    // a sequence, ".nan" and ".inf" the special floats, and "{min: ..., max: ...}" a map.
    parent[key] = YAML::Load(value);
    // The temporary stream truncates the file, is written, and closes at the end of the statement,
    // before any later call reads the file again.
    std::ofstream(PathOf(file)) << YAML::Dump(document);
  }

  // Replaces the first `find` in `file` by `replacement`, or, with `find` null, the whole file.
  void EditText(const std::string & file, const char * find, const std::string & replacement) const
  {
    // With find null the replacement is the complete new content. Cases use this to write a root
    // key twice, which Set cannot produce because it goes through a parsed document.
    std::string text = replacement;
    if (find != nullptr) {
      std::ifstream in(PathOf(file));
      // Reads every byte, newlines included, so find can span lines, as in "bottle:\n  min: ...".
      text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
      // Only the first match is replaced; later identical text is left as it was.
      const auto at = text.find(find);
      // ASSERT in a void helper returns from it on failure, so a missing find string fails the
      // case without rewriting the file, and the message shows the text searched for.
      ASSERT_NE(at, std::string::npos) << find;
      text.replace(at, std::string(find).size(), replacement);
    }
    std::ofstream(PathOf(file)) << text;
  }

  // Replaces `file` by a folder of that name.
  void MakeFolder(const std::string & file) const
  {
    // Removing the file first leaves the name free for create_directory; start-up then finds a
    // folder where it reads a file.
    std::filesystem::remove(PathOf(file));
    std::filesystem::create_directory(PathOf(file));
  }

  // The text of the ConfigError that starting the service gives, or "no error".
  std::string StartUpError() const
  {
    // Only ConfigError is caught and turned into text; any other exception leaves this function
    // and fails the test as an uncaught exception.
    try {
      // A node that constructs without error is destroyed at the end of the try block; only its
      // construction is under test.
      DetectionNode node(service_path_);
    } catch (const orvanite::ConfigError & e) {
      return e.what();
    }
    // Returning a string rather than a bool lets EXPECT_EQ print the actual message when a case
    // fails.
    return "no error";
  }

private:
  // Holds the files written for this NodeFiles. It is declared before service_path_, which the
  // constructor sets from it.
  CameraFixture fixture_;
  // Path of the service file handed to DetectionNode.
  std::string service_path_;
};

// One YAML edit for Set. The fields are C strings so that the case tables can be written as brace
// lists.
struct Edit
{
  const char * map;  // empty: the file's root
  const char * key;
  const char * value;  // YAML
};

// One file, the edits that push a value out of range, and the expected message; the loop adds the
// file's path and ": " in front.
struct RangeCase
{
  const char * file;
  std::vector<Edit> edits;
  const char * error;  // after "<path of file>: "
};

// Cases run in one loop with EXPECT_EQ, so a failing case is reported and the rest still run. Each
// expected message carries the key path, the value as printed and the bounds.
TEST(ConfigFiles, NumbersOutsideTheirRangeStopStartUpNamingFileKeyValueAndRange)
{
  // Top-level map names. The class tables have no such map, so their edits pass "" and the key
  // sits at the root.
  const char * service = "orvanite_arm_trash_detect";
  const char * camera = "camera_detection_params";
  const char * extrinsic = "camera_extrinsic";
  const char * intrinsic = "camera_intrinsic";
  const char * tuning = "grab_pose_estimate";
  // Values sit just past a bound, at zero, or at extremes such as 2147483647, -2147483648, 1e30,
  // .nan and .inf. nan is expected to be reported as outside even though it compares neither below
  // nor above a bound. Sequence entries report their index, e.g. [1, 24] gives trash_class_ids[1].
  const RangeCase cases[] = {
    // The service: radii in metres above zero, the wait in milliseconds.
    {kServiceFile,
     {{service, "max_grab_radius", "-1"}},
     "orvanite_arm_trash_detect/max_grab_radius: -1 is outside [0.001, 10]"},
    {kServiceFile,
     {{service, "max_grab_radius", "0"}},
     "orvanite_arm_trash_detect/max_grab_radius: 0 is outside [0.001, 10]"},
    {kServiceFile,
     {{service, "aim_grab_radius", "20"}},
     "orvanite_arm_trash_detect/aim_grab_radius: 20 is outside [0.001, 10]"},
    {kServiceFile,
     {{service, "detect_timeout_ms", "-1"}},
     "orvanite_arm_trash_detect/detect_timeout_ms: -1 is outside [1, 3600000]"},
    {kServiceFile,
     {{service, "detect_timeout_ms", "0"}},
     "orvanite_arm_trash_detect/detect_timeout_ms: 0 is outside [1, 3600000]"},
    // The camera.
    {kCameraFile,
     {{camera, "cam_id", "-1"}},
     "camera_detection_params/cam_id: -1 is outside [0, 255]"},
    {kCameraFile,
     {{camera, "cam_id", "256"}},
     "camera_detection_params/cam_id: 256 is outside [0, 255]"},
    {kCameraFile,
     {{camera, "detect_duration", "-10"}},
     "camera_detection_params/detect_duration: -10 is outside [0, 3600000]"},
    {kCameraFile,
     {{camera, "image_edge_threshold", "-2147483648"}},
     "camera_detection_params/image_edge_threshold: -2147483648 is outside [0, 100]"},
    {kCameraFile,
     {{camera, "min_trash_cloud_size_treshold", "1073741825"}},
     "camera_detection_params/min_trash_cloud_size_treshold: 1073741825 is outside [0, "
     "1073741824]"},
    {kCameraFile,
     {{camera, "null_ratio_threshold", "1.5"}},
     "camera_detection_params/null_ratio_threshold: 1.5 is outside [0, 1]"},
    {kCameraFile,
     {{camera, "hw_ratio_threshold", "-1"}},
     "camera_detection_params/hw_ratio_threshold: -1 is outside [0, 100]"},
    {kCameraFile,
     {{camera, "mask_erosion_size", "2147483647"}},
     "camera_detection_params/mask_erosion_size: 2147483647 is outside [0, 1000]"},
    {kCameraFile,
     {{camera, "mask_erosion_size", "-3"}},
     "camera_detection_params/mask_erosion_size: -3 is outside [0, 1000]"},
    {kCameraFile,
     {{camera, "trash_mask_iou_v1", ".nan"}},
     "camera_detection_params/trash_mask_iou_v1: nan is outside [0, 1]"},
    {kCameraFile,
     {{camera, "ground_max_th", "11"}},
     "camera_detection_params/ground_max_th: 11 is outside [-10, 10]"},
    {kCameraFile,
     {{camera, "trash_class_ids", "[1, 24]"}},
     "camera_detection_params/trash_class_ids[1]: 24 is outside [1, 23]"},
    {kCameraFile,
     {{camera, "trash_class_ids", "[0]"}},
     "camera_detection_params/trash_class_ids[0]: 0 is outside [1, 23]"},
    // The estimator: extrinsic in each of its forms, then intrinsics and tuning.
    {kEstimatorFile,
     {{extrinsic, "data", "[1, 0, 0, 1e30, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1]"}},
     "camera_extrinsic/data[3]: 1e+30 is outside [-10000, 10000]"},
    {kEstimatorFile,
     {{extrinsic, "is_use_euler", "true"}, {extrinsic, "Rxyz", "[0, 0, 400]"}},
     "camera_extrinsic/Rxyz[2]: 400 is outside [-360, 360]"},
    {kEstimatorFile,
     {{extrinsic, "is_use_euler", "true"}, {extrinsic, "Txyz", "[0, -2e4, 0]"}},
     "camera_extrinsic/Txyz[1]: -20000 is outside [-10000, 10000]"},
    {kEstimatorFile,
     {{extrinsic, "is_eye_on_hand", "true"}, {extrinsic, "base2flange_T", "[0, 0, .inf]"}},
     "camera_extrinsic/base2flange_T[2]: inf is outside [-10000, 10000]"},
    {kEstimatorFile,
     {{extrinsic, "is_eye_on_hand", "true"},
      {extrinsic, "flange2camera", "[1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, .nan]"}},
     "camera_extrinsic/flange2camera[15]: nan is outside [-10000, 10000]"},
    {kEstimatorFile,
     {{intrinsic, "fx", "1e-36"}},
     "camera_intrinsic/fx: 1e-36 is outside [1, 100000]"},
    {kEstimatorFile, {{intrinsic, "fy", "0"}}, "camera_intrinsic/fy: 0 is outside [1, 100000]"},
    {kEstimatorFile, {{intrinsic, "cx", "-1"}}, "camera_intrinsic/cx: -1 is outside [0, 32768]"},
    {kEstimatorFile,
     {{intrinsic, "cy", "40000"}},
     "camera_intrinsic/cy: 40000 is outside [0, 32768]"},
    {kEstimatorFile,
     {{tuning, "base_height", "-0.1"}},
     "grab_pose_estimate/base_height: -0.1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "finger2tcp", "-1"}},
     "grab_pose_estimate/finger2tcp: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "extra_length_ratio", "101"}},
     "grab_pose_estimate/extra_length_ratio: 101 is outside [0, 100]"},
    {kEstimatorFile,
     {{tuning, "workspace_r_min", "-0.3"}},
     "grab_pose_estimate/workspace_r_min: -0.3 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "workspace_r_max", "11"}},
     "grab_pose_estimate/workspace_r_max: 11 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "arm_dh_d1", "-11"}},
     "grab_pose_estimate/arm_dh_d1: -11 is outside [-10, 10]"},
    {kEstimatorFile,
     {{tuning, "arm_dh_a1", ".inf"}},
     "grab_pose_estimate/arm_dh_a1: inf is outside [-10, 10]"},
    {kEstimatorFile,
     {{tuning, "workspace_angle_min", "-181"}},
     "grab_pose_estimate/workspace_angle_min: -181 is outside [-180, 180]"},
    {kEstimatorFile,
     {{tuning, "workspace_angle_max", "181"}},
     "grab_pose_estimate/workspace_angle_max: 181 is outside [-180, 180]"},
    {kEstimatorFile,
     {{tuning, "grab_vertical_distance_min", "-1"}},
     "grab_pose_estimate/grab_vertical_distance_min: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "grab_vertical_distance_max", "100"}},
     "grab_pose_estimate/grab_vertical_distance_max: 100 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "grab_vertical_angle_min", "-200"}},
     "grab_pose_estimate/grab_vertical_angle_min: -200 is outside [-180, 180]"},
    {kEstimatorFile,
     {{tuning, "grab_vertical_angle_max", "200"}},
     "grab_pose_estimate/grab_vertical_angle_max: 200 is outside [-180, 180]"},
    {kEstimatorFile,
     {{tuning, "grab_parallel_distance_min", "-0.5"}},
     "grab_pose_estimate/grab_parallel_distance_min: -0.5 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "grab_parallel_distance_max", "10.5"}},
     "grab_pose_estimate/grab_parallel_distance_max: 10.5 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "grab_parallel_angle_min", "-180.5"}},
     "grab_pose_estimate/grab_parallel_angle_min: -180.5 is outside [-180, 180]"},
    {kEstimatorFile,
     {{tuning, "grab_parallel_angle_max", ".nan"}},
     "grab_pose_estimate/grab_parallel_angle_max: nan is outside [-180, 180]"},
    {kEstimatorFile,
     {{tuning, "sor_leaf_size", "-0.001"}},
     "grab_pose_estimate/sor_leaf_size: -0.001 is outside [0.0001, 0.1]"},
    {kEstimatorFile,
     {{tuning, "sor_leaf_size", "0"}},
     "grab_pose_estimate/sor_leaf_size: 0 is outside [0.0001, 0.1]"},
    {kEstimatorFile,
     {{tuning, "sor2_meank_value", "-5"}},
     "grab_pose_estimate/sor2_meank_value: -5 is outside [1, 1000]"},
    {kEstimatorFile,
     {{tuning, "sor2_meank_value", "0"}},
     "grab_pose_estimate/sor2_meank_value: 0 is outside [1, 1000]"},
    {kEstimatorFile,
     {{tuning, "pass_ajust_value_1", "-0.003"}},
     "grab_pose_estimate/pass_ajust_value_1: -0.003 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "pass_ajust_value_2", "11"}},
     "grab_pose_estimate/pass_ajust_value_2: 11 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "pass_ajust_value_3", "-1"}},
     "grab_pose_estimate/pass_ajust_value_3: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "min_trash_cloud_size", "2000000000"}},
     "grab_pose_estimate/min_trash_cloud_size: 2000000000 is outside [0, 1073741824]"},
    {kEstimatorFile,
     {{tuning, "tcp_ajust_value", "-0.008"}},
     "grab_pose_estimate/tcp_ajust_value: -0.008 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "tcp_ajust_threshold", "-1"}},
     "grab_pose_estimate/tcp_ajust_threshold: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "extend_height_threshold", "-1"}},
     "grab_pose_estimate/extend_height_threshold: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "extend_lenth_threshold", "-1"}},
     "grab_pose_estimate/extend_lenth_threshold: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "extend_length_max", "-1"}},
     "grab_pose_estimate/extend_length_max: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "transparent_height_ratio", "-1.8"}},
     "grab_pose_estimate/transparent_height_ratio: -1.8 is outside [0, 100]"},
    {kEstimatorFile,
     {{tuning, "remove_cloud_angle", "91"}},
     "grab_pose_estimate/remove_cloud_angle: 91 is outside [0, 90]"},
    {kEstimatorFile,
     {{tuning, "remove_bottom_height_threshold_1", "-1"}},
     "grab_pose_estimate/remove_bottom_height_threshold_1: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "remove_bottom_height_threshold_2", "-1"}},
     "grab_pose_estimate/remove_bottom_height_threshold_2: -1 is outside [0, 10]"},
    {kEstimatorFile,
     {{tuning, "remove_bottom_height_threshold_3", "-1"}},
     "grab_pose_estimate/remove_bottom_height_threshold_3: -1 is outside [0, 10]"},
    // The class tables: heights in metres, confidences, extents in metres.
    {"class_height_conf.yaml", {{"", "paper", "-0.05"}}, "paper: -0.05 is outside [0, 10]"},
    {"class_conf.yaml", {{"", "other", "1.5"}}, "other: 1.5 is outside [0, 1]"},
    {"class_size_range.yaml",
     {{"", "bottle", "{min: [0, -0.1, 0], max: [1, 1, 1]}"}},
     "bottle/min[1]: -0.1 is outside [0, 10]"},
  };
  // Edits apply in table order, each rereading and rewriting the file. A case that turns on
  // is_use_euler or is_eye_on_hand does so before writing the field it then expects to be named.
  for (const auto & c : cases) {
    // A new NodeFiles per case, so each case's edits are made on newly written files rather than
    // on top of the previous case's edits.
    NodeFiles files;
    for (const auto & edit : c.edits) {
      files.Set(c.file, edit.map, edit.key, edit.value);
    }
    // Example: the cam_id 256 case expects PathOf("cam1_detect_config.yaml") followed by ":
    // camera_detection_params/cam_id: 256 is outside [0, 255]".
    EXPECT_EQ(files.StartUpError(), files.PathOf(c.file) + ": " + c.error);
  }
}

// Like RangeCase, plus an optional raw text edit made after the YAML edits, and an expected error
// that is null when the settings are to be accepted.
struct MistakeCase
{
  const char * file;
  std::vector<Edit> edits;   // applied first
  const char * find;         // then the text edit: `find` replaced (null: the whole file) ...
  const char * replacement;  // ... by this (null: no text edit)
  const char * error;        // after "<path of file>: ", "{camera file}" standing for the
                             // camera file's path; null: start-up passes
};

// Windows with their minimum above their maximum, keys or maps given twice in any file the node
// reads (yaml-cpp would keep the first silently), a camera file named as its own grasp-pose file.
TEST(ConfigFiles, InconsistentOrRepeatedSettingsStopStartUpNamingFileAndKey)
{
  const char * tuning = "grab_pose_estimate";
  const char * camera = "camera_detection_params";
  // Windows fail only when the minimum is strictly above the maximum: min 0.8 with max 0.3 fails,
  // while 0.8 with 0.8, and a size range whose min equals its max, both pass. Cases that edit only
  // the minimum rely on the maximum already in the file, which the expected message shows, e.g. 60
  // for workspace_angle_max.
  const MistakeCase cases[] = {
    {kEstimatorFile,
     {{tuning, "workspace_r_min", "0.8"}, {tuning, "workspace_r_max", "0.3"}},
     nullptr,
     nullptr,
     "grab_pose_estimate/workspace_r_min: 0.8 is above workspace_r_max 0.3"},
    {kEstimatorFile,
     {{tuning, "workspace_r_min", "0.8"}, {tuning, "workspace_r_max", "0.8"}},
     nullptr,
     nullptr,
     nullptr},
    {kEstimatorFile,
     {{tuning, "workspace_angle_min", "61"}},
     nullptr,
     nullptr,
     "grab_pose_estimate/workspace_angle_min: 61 is above workspace_angle_max 60"},
    {kEstimatorFile,
     {{tuning, "grab_vertical_distance_min", "0.7"}},
     nullptr,
     nullptr,
     "grab_pose_estimate/grab_vertical_distance_min: 0.7 is above grab_vertical_distance_max 0.6"},
    {kEstimatorFile,
     {{tuning, "grab_vertical_angle_min", "10"}, {tuning, "grab_vertical_angle_max", "-10"}},
     nullptr,
     nullptr,
     "grab_pose_estimate/grab_vertical_angle_min: 10 is above grab_vertical_angle_max -10"},
    {kEstimatorFile,
     {{tuning, "grab_parallel_distance_min", "0.75"}},
     nullptr,
     nullptr,
     "grab_pose_estimate/grab_parallel_distance_min: 0.75 is above grab_parallel_distance_max "
     "0.7"},
    {kEstimatorFile,
     {{tuning, "grab_parallel_angle_min", "60.5"}},
     nullptr,
     nullptr,
     "grab_pose_estimate/grab_parallel_angle_min: 60.5 is above grab_parallel_angle_max 60"},
    {"class_size_range.yaml",
     {{"", "bottle", "{min: [0, 0.2, 0], max: [1, 0.1, 1]}"}},
     nullptr,
     nullptr,
     "bottle/min[1]: 0.2 is above max[1] 0.1"},
    {"class_size_range.yaml",
     {{"", "bottle", "{min: [0.1, 0.2, 0.3], max: [0.1, 0.2, 0.3]}"}},
     nullptr,
     nullptr,
     nullptr},
    // Given twice: the key path and both lines, whichever file and depth.
    {kCameraFile,
     {},
     "  mask_erosion_size: 1\n",
     "  mask_erosion_size: 1\n  mask_erosion_size: -3\n",
     "camera_detection_params/mask_erosion_size: given twice, on lines 16 and 17"},
    {kCameraFile,
     {},
     nullptr,
     "camera_detection_params:\n  cam_id: 1\ncamera_detection_params:\n  cam_id: 2\n",
     "camera_detection_params: given twice, on lines 1 and 3"},
    {kServiceFile,
     {},
     nullptr,
     "orvanite_arm_trash_detect:\n  max_grab_radius: 1.0\n  max_grab_radius: 2.0\n",
     "orvanite_arm_trash_detect/max_grab_radius: given twice, on lines 2 and 3"},
    {kEstimatorFile,
     {},
     nullptr,
     "grab_pose_estimate: {base_height: 0.1}\ngrab_pose_estimate: {base_height: 0.2}\n",
     "grab_pose_estimate: given twice, on lines 1 and 2"},
    {"class_height_conf.yaml",
     {},
     "paper: 0.05\n",
     "paper: 0.05\npaper: 0.5\n",
     "paper: given twice, on lines 1 and 2"},
    {"class_conf.yaml",
     {},
     nullptr,
     "{other: 0.5, other: 0.6}\n",
     "other: given twice, both on line 1"},
    {"class_size_range.yaml",
     {},
     "bottle:\n  min: [0.0, 0.0, 0.0]\n",
     "bottle:\n  min: [0.0, 0.0, 0.0]\n  min: [0.5, 0.5, 0.5]\n",
     "bottle/min: given twice, on lines 5 and 6"},
    // The camera file itself as its grasp-pose file (a folder: see below).
    {kCameraFile,
     {{camera, "pose_estimate_config_file", "cam1_detect_config.yaml"}},
     nullptr,
     nullptr,
     "camera_detection_params/pose_estimate_config_file: {camera file} is this camera file, not "
     "a grasp-pose file"},
  };
  // Same flow as the range test, with the text edit last, since any Set after it would reparse and
  // re-dump the file.
  for (const auto & c : cases) {
    NodeFiles files;
    for (const auto & edit : c.edits) {
      files.Set(c.file, edit.map, edit.key, edit.value);
    }
    // A null replacement means no text edit, even if find is set.
    if (c.replacement != nullptr) {
      files.EditText(c.file, c.find, c.replacement);
    }
    // Cases with a null error expect start-up to succeed, which StartUpError reports as "no
    // error".
    std::string expected = "no error";
    if (c.error != nullptr) {
      expected = files.PathOf(c.file) + ": " + c.error;
      // Only the first placeholder is replaced. It stands for the camera file's full path, which
      // only PathOf knows. The self-reference case becomes "<camera path>:
      // camera_detection_params/pose_estimate_config_file: <camera path> is this camera file,
      // ...".
      const std::string placeholder = "{camera file}";
      const auto at = expected.find(placeholder);
      if (at != std::string::npos) {
        expected.replace(at, placeholder.size(), files.PathOf(kCameraFile));
      }
    }
    // Streaming the file name adds it to the failure message, since several cases expect the same
    // key path.
    EXPECT_EQ(files.StartUpError(), expected) << c.file;
  }
}

// Checked before yaml-cpp or the model library sees the path. The class-name file is the one
// file the camera does without (a WARN line, see the camera tests).
TEST(ConfigFiles, FoldersInPlaceOfFilesStopStartUpNamingTheFile)
{
  // Each case turns one name into a folder and says whose error should name it.
  struct Case
  {
    const char * folder;  // the file of the config folder that is made a folder
    const char * key;     // nullptr: the folder is a configuration file itself; otherwise the
                          // key of the camera file that names it
  };
  // The estimator and model files are reached through keys of the camera file. The service, camera
  // and class-size files are loaded directly.
  const Case cases[] = {
    {kServiceFile, nullptr},
    {kCameraFile, nullptr},
    {kEstimatorFile, "camera_detection_params/pose_estimate_config_file"},
    {"class_size_range.yaml", nullptr},
    {"color_key_model.yaml", "camera_detection_params/model_cfg_file"},
  };
  for (const auto & c : cases) {
    NodeFiles files;
    // Replaces the file the fixture wrote, so start-up meets a folder at a path it loads.
    files.MakeFolder(c.folder);
    // The innermost message, naming the folder's own path.
    const std::string unloadable =
      files.PathOf(c.folder) + ": cannot load the file: a folder, not a regular file";
    // When a camera-file key names the folder, the message is nested: camera file path, then the
    // key, then the folder's message, e.g. "<camera path>: camera_detection_params/model_cfg_file:
    // <model path>: cannot load the file: ...".
    EXPECT_EQ(
      files.StartUpError(),
      c.key ? files.PathOf(kCameraFile) + ": " + c.key + ": " + unloadable : unloadable)
      << c.folder;
  }
}
}  // namespace
