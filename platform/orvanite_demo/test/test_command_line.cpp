// orvanite_demo as a user meets it: every misuse of the command line, of a scene file or of the
// shipped configuration ends with one message naming what is wrong and a non-zero status;
// a run shows its steps, follows the shipped debug setting and still sums up when interrupted.
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ament_index_cpp/get_package_share_directory.hpp>

#include "demo_process.hpp"
#include "e2e_support.hpp"
#include "orvanite_scene_sim/yaml_node.hpp"

namespace orvanite_demo_test
{
namespace
{
namespace fs = std::filesystem;

constexpr int kUsage = 2;
constexpr int kFailed = 1;
constexpr auto kStartUp = std::chrono::seconds(60);

std::string ShippedSceneFile(const std::string & name)
{
  return ament_index_cpp::get_package_share_directory("orvanite_scene_sim") + "/scenes/" + name +
         ".yaml";
}

std::string Replaced(std::string text, const std::string & from, const std::string & to)
{
  const auto at = text.find(from);
  if (at == std::string::npos) {
    throw std::runtime_error("no '" + from + "' in the text");
  }
  return text.replace(at, from.size(), to);
}

void WriteText(const fs::path & path, const std::string & text)
{
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A copy of the node's shipped configuration in a prefix of its own, one file edited, for the
// demo to find first on AMENT_PREFIX_PATH.
class EditedConfiguration
{
public:
  EditedConfiguration(const std::string & file, const std::string & from, const std::string & to)
  {
    const fs::path shipped =
      fs::path(ament_index_cpp::get_package_share_directory("orvanite_arm_trash_detect")) /
      "config";
    const fs::path index = prefix_.path() / "share/ament_index/resource_index/packages";
    fs::create_directories(index);
    WriteText(index / "orvanite_arm_trash_detect", "");
    fs::create_directories(config_dir());
    for (const auto & entry : fs::directory_iterator(shipped)) {
      fs::copy_file(entry.path(), config_dir() / entry.path().filename());
    }
    const fs::path edited = config_dir() / file;
    WriteText(edited, Replaced(orvanite_scene_sim::ReadTextFile(edited), from, to));
  }

  fs::path config_dir() const { return prefix_.path() / "share/orvanite_arm_trash_detect/config"; }
  std::map<std::string, std::string> Environment() const
  {
    const char * previous = std::getenv("AMENT_PREFIX_PATH");
    return {
      {"AMENT_PREFIX_PATH",
       prefix_.path().string() + (previous ? std::string(":") + previous : "")}};
  }

private:
  TemporaryPrefix prefix_;
};

struct MisuseCase
{
  std::vector<std::string> args;
  std::string expected;  // a fragment of the output
  int status;
};

std::string Joined(const std::vector<std::string> & args)
{
  std::string out;
  for (const std::string & arg : args) {
    out += " " + arg;
  }
  return out;
}

void ExpectOutcome(const MisuseCase & c, const std::map<std::string, std::string> & env = {})
{
  DemoProcess process(c.args, env);
  EXPECT_EQ(process.WaitForExit(kStartUp), c.status) << "orvanite_demo" << Joined(c.args) << "\n"
                                                     << process.output();
  EXPECT_NE(process.output().find(c.expected), std::string::npos)
    << "orvanite_demo" << Joined(c.args) << ": expected '" << c.expected << "' in\n"
    << process.output();
  // A library's own words would mean a case that nothing checks.
  for (const char * bare :
       {"stoi", "stod", "bad conversion", "basic_filebuf", "terminate", "filesystem error"}) {
    EXPECT_EQ(process.output().find(bare), std::string::npos)
      << "orvanite_demo" << Joined(c.args) << ": " << process.output();
  }
}

TEST(CommandLine, MisuseEndsWithOneMessageNamingTheOption)
{
  const std::string calls = "must be a whole number in 1 .. 1000";
  const std::string folder = fs::temp_directory_path().string();
  TemporaryPrefix scratch;
  const std::string file = (scratch.path() / "a_file").string();
  WriteText(file, "");
  const MisuseCase cases[] = {
    {{"--help"}, "usage: orvanite_demo [SCENE.yaml]", 0},
    {{"-h"}, "--detect-timeout-ms MS", 0},
    {{"--calls", "abc"}, "--calls abc: " + calls, kUsage},
    {{"--calls", "99999999999"}, "--calls 99999999999: " + calls, kUsage},
    {{"--calls", "3x"}, "--calls 3x: " + calls, kUsage},
    {{"--calls", "0"}, "--calls 0: " + calls, kUsage},
    {{"--calls", "-2"}, "--calls -2: " + calls, kUsage},
    {{"--calls"}, "--calls needs a value", kUsage},
    {{"--output"}, "--output needs a value", kUsage},
    {{"--output", file}, "--output " + file + ": is a file, not a folder", kUsage},
    {{"--output", file + "/run"},
     "--output " + file + "/run: cannot be created: Not a directory",
     kUsage},
    {{"--frobnicate"}, "unknown option --frobnicate", kUsage},
    {{"a.yaml", "b.yaml"}, "one scene file only, but a.yaml and b.yaml given", kUsage},
    {{"--error-table", "--calls", "2"}, "--calls does not apply to --error-table", kUsage},
    {{folder}, folder + ": is a folder, not a file", kFailed},
    {{"/nonexistent/scene.yaml"}, "/nonexistent/scene.yaml: cannot be read", kFailed},
  };
  for (const MisuseCase & c : cases) {
    ExpectOutcome(c);
  }
}

// The numbers passed on to the node have the node's own ranges: a value the demo takes, the node
// takes too, and one it refuses never reaches the node.
TEST(CommandLine, NumberRangesAreTheNodes)
{
  DemoProcess help({"--help"}, {});
  ASSERT_EQ(help.WaitForExit(kStartUp), 0) << help.output();
  for (const char * line :
       {"\n  --max-grab-radius M     max_grab_radius of the service, m, 0.001 .. 10\n",
        "\n  --detect-timeout-ms MS  detect_timeout_ms of the service, 1 .. 3600000\n"}) {
    EXPECT_NE(help.output().find(line), std::string::npos) << line << "\n" << help.output();
  }

  const std::string radius = ": must be a number in 0.001 .. 10";
  const std::string timeout = ": must be a whole number in 1 .. 3600000";
  struct Case
  {
    const char * option;
    const char * value;
    std::string refusal;  // empty: accepted, by the demo and by the node
  };
  const Case cases[] = {
    {"--max-grab-radius", "0.001", ""},
    {"--max-grab-radius", "10", ""},
    {"--max-grab-radius", "0.0009", radius},
    {"--max-grab-radius", "1e-9", radius},
    {"--max-grab-radius", "10.001", radius},
    {"--max-grab-radius", "0", radius},
    {"--max-grab-radius", "-1", radius},
    {"--max-grab-radius", "1e39", radius},
    {"--max-grab-radius", "abc", radius},
    {"--max-grab-radius", "0.5m", radius},
    {"--max-grab-radius", "", radius},
    {"--max-grab-radius", "inf", radius},
    {"--max-grab-radius", "nan", radius},
    {"--detect-timeout-ms", "1", ""},
    {"--detect-timeout-ms", "3600000", ""},
    {"--detect-timeout-ms", "0", timeout},
    {"--detect-timeout-ms", "3600001", timeout},
    {"--detect-timeout-ms", "-5", timeout},
    {"--detect-timeout-ms", "99999999999", timeout},
    {"--detect-timeout-ms", "1.5", timeout},
    {"--detect-timeout-ms", "abc", timeout},
    {"--detect-timeout-ms", "", timeout},
  };
  const std::string scene = ShippedSceneFile("lying_paper");
  TemporaryPrefix output;
  for (const Case & c : cases) {
    const std::string what = std::string(c.option) + " '" + c.value + "'";
    DemoProcess process(
      {scene, "--calls", "1", "--output", output.path().string(), c.option, c.value}, {});
    const int status = process.WaitForExit(kStartUp);
    if (c.refusal.empty()) {
      EXPECT_EQ(status, 0) << what << "\n" << process.output();
      EXPECT_NE(process.output().find("--- answer 1 of 1"), std::string::npos) << what << "\n"
                                                                               << process.output();
    } else {
      EXPECT_EQ(status, kUsage) << what;
      EXPECT_EQ(
        process.output(), "orvanite_demo: " + std::string(c.option) + " " + c.value + c.refusal +
                            " (orvanite_demo --help shows the options)\n")
        << what;
    }
  }
}

// An --output folder that exists but takes no files is named before anything is rendered, also
// for root, to whom neither folder is writable.
TEST(CommandLine, OutputFolderThatCannotBeWrittenIsNamedFirst)
{
  struct Case
  {
    std::vector<std::string> args;
    std::string folder;
    std::string reason;  // a pattern: /proc/self refuses root with "No such file or directory"
  };
  const std::string scene = ShippedSceneFile("lying_paper");
  const Case cases[] = {
    {{scene, "--output", "/sys"}, "/sys", "Permission denied"},
    {{"--error-table", scene, "--output", "/sys"}, "/sys", "Permission denied"},
    {{scene, "--output", "/proc/self"}, "/proc/self", "[A-Z][a-z ]+"},
  };
  for (const Case & c : cases) {
    DemoProcess process(c.args, {});
    EXPECT_EQ(process.WaitForExit(kStartUp), kUsage) << Joined(c.args);
    const std::regex line(
      "orvanite_demo: --output " + c.folder + ": cannot be written: " + c.reason +
      " \\(orvanite_demo --help shows the options\\)\n");
    EXPECT_TRUE(std::regex_match(process.output(), line)) << Joined(c.args) << "\n"
                                                          << process.output();
  }
}

TEST(CommandLine, BrokenSceneIsNamedWithFileAndKey)
{
  TemporaryPrefix folder;
  const std::string shipped = orvanite_scene_sim::ReadTextFile(ShippedSceneFile("lying_paper"));
  struct Case
  {
    const char * from;
    const char * to;
    const char * expected;
  };
  const Case cases[] = {
    {"fx: 605.0", "fx: .nan", "key 'cameras[0].intrinsics.fx': must be a finite number"},
    {"mask_grow_px: 0 ", "mask_grow_px: 100000 ",
     "key 'render.mask_grow_px': must lie in -50 .. 50"},
    {"position: [-0.4, 0.0, 0.524]", "position: [-0.4, 0.0, -0.3]",
     "key 'cameras[0].position': must lie above the floor (floor_z)"},
    {"transparent: false", "trasparent: false",
     "key 'objects[0].trasparent': is not a known key; the keys known here are name, label, "
     "shape, size, position, yaw_deg, standing, transparent"},
    {"floor_z:", "floor-z:",
     "key 'floor-z': is not a known key; the keys known here are frames, floor_z, "
     "arm_base_in_map, floor_rgb, class_rgb, render, cameras, objects"},
  };
  for (const Case & c : cases) {
    const fs::path scene = folder.path() / "scene.yaml";
    WriteText(scene, Replaced(shipped, c.from, c.to));
    ExpectOutcome({{scene.string()}, scene.string() + ": " + c.expected, kFailed});
  }
}

TEST(CommandLine, BrokenShippedConfigurationIsNamedWithFileAndKey)
{
  struct Case
  {
    const char * file;
    const char * from;
    const char * to;
    const char * expected;
  };
  const Case cases[] = {
    {"trash_pose_detect_config.yaml", "  detect_service:", "  unused_key:",
     "trash_pose_detect_config.yaml: key 'orvanite_arm_trash_detect.detect_service': is missing"},
    {"trash_pose_detect_config.yaml", "orvanite_arm_trash_detect:", "orvanite_arm_trash_detect: [",
     "trash_pose_detect_config.yaml: not valid YAML: "},
    {"cam1_pose_estimate_config.yaml", "  trash_code:", "  trash_kode:",
     "cam1_pose_estimate_config.yaml: key 'debug_choice.trash_code': is missing"},
    // The node reads the class list; the demo says which shipped folder the file came from.
    {"cam1_detect_config.yaml", "trash_class_ids: [1, 2,", "trash_class_ids: [1, two,",
     "trash_class_ids"},
  };
  for (const Case & c : cases) {
    EditedConfiguration configuration(c.file, c.from, c.to);
    const std::string shipped = configuration.config_dir().string();
    DemoProcess process(
      {ShippedSceneFile("lying_paper"), "--calls", "1"}, configuration.Environment());
    EXPECT_EQ(process.WaitForExit(kStartUp), kFailed) << c.file << "\n" << process.output();
    EXPECT_NE(process.output().find(c.expected), std::string::npos) << c.file << "\n"
                                                                    << process.output();
    EXPECT_NE(process.output().find(shipped), std::string::npos) << c.file << "\n"
                                                                 << process.output();
    EXPECT_EQ(process.output().find("bad conversion"), std::string::npos) << process.output();
  }
}

// --help answers without a build, also before the first one.
TEST(DemoScript, HelpNeverBuilds)
{
  // A copy of demo.sh in a tree of its own, whose dependency step would say that it ran.
  TemporaryPrefix tree;
  fs::create_directories(tree.path() / "scripts");
  const fs::path script = tree.path() / "scripts/demo.sh";
  fs::copy_file(DEMO_SCRIPT_PATH, script);
  const fs::path install_deps = tree.path() / "scripts/install_deps.sh";
  WriteText(install_deps, "#!/bin/sh\necho the build started\nexit 1\n");
  fs::permissions(install_deps, fs::perms::owner_exec, fs::perm_options::add);
  const std::string system_path = "/usr/bin:/bin";
  struct Case
  {
    std::string path;
    const char * expected;
  };
  const Case cases[] = {
    {fs::path(DEMO_EXECUTABLE_PATH).parent_path().string() + ":" + system_path,
     "usage: orvanite_demo [SCENE.yaml]"},
    {system_path, "orvanite_demo is not built yet"},
  };
  for (const Case & c : cases) {
    DemoProcess process({"--help"}, {{"PATH", c.path}}, script.string());
    EXPECT_EQ(process.WaitForExit(kStartUp), 0) << process.output();
    EXPECT_NE(process.output().find("DEMO_SKIP_BUILD=1"), std::string::npos) << process.output();
    EXPECT_NE(process.output().find(c.expected), std::string::npos) << process.output();
    EXPECT_EQ(process.output().find("the build started"), std::string::npos) << process.output();
  }
}

// demo.sh runs the demo in the caller's folder: a relative scene path means the caller's file.
TEST(DemoScript, PathsAreTheCallersOwn)
{
  TemporaryPrefix folder;
  const std::string shipped = orvanite_scene_sim::ReadTextFile(ShippedSceneFile("lying_paper"));
  // A scene only the caller's folder has, broken so that the run ends once it is read.
  WriteText(folder.path() / "my_scene.yaml", Replaced(shipped, "fx: 605.0", "fx: .nan"));
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  DemoProcess process(
    {"my_scene.yaml"},
    {{"DEMO_SKIP_BUILD", "1"},
     {"PATH", fs::path(DEMO_EXECUTABLE_PATH).parent_path().string() + ":" + path}},
    DEMO_SCRIPT_PATH, folder.path().string());
  EXPECT_EQ(process.WaitForExit(kStartUp), kFailed) << process.output();
  EXPECT_NE(
    process.output().find("my_scene.yaml: key 'cameras[0].intrinsics.fx': must be a finite number"),
    std::string::npos)
    << process.output();
}

// The shipped is_debug is false: no debug files unless --debug, counted once the node stopped.
TEST(Run, DebugFilesOnlyWithTheDebugOption)
{
  for (const bool debug : {false, true}) {
    TemporaryPrefix output;
    std::vector<std::string> args = {
      ShippedSceneFile("lying_paper"), "--calls", "1", "--output", output.path().string(),
      "--detect-timeout-ms",           "10000"};
    if (debug) {
      args.push_back("--debug");
    }
    DemoProcess process(args, {});
    ASSERT_EQ(process.WaitForExit(kStartUp), 0) << process.output();
    const std::string & out = process.output();
    for (const char * step :
         {"rendering the scene (1 camera(s), 307200 pixels)", "waiting for the node's first frame",
          "--- answer 1 of 1", "stopping the detection node"}) {
      EXPECT_NE(out.find(step), std::string::npos) << step << "\n" << out;
    }
    const std::regex summary("debug files in [^:]*: ([0-9]+) annotated images, ([0-9]+) PLY");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(out, match, summary)) << out;
    EXPECT_LT(out.find("stopping the detection node"), out.find("debug files in"));
    if (debug) {
      EXPECT_NE(match[1].str(), "0") << out;
      EXPECT_NE(match[2].str(), "0") << out;
    } else {
      EXPECT_EQ(match[1].str(), "0") << out;
      EXPECT_EQ(match[2].str(), "0") << out;
    }
  }
}

TEST(Run, ErrorTableAnnouncesEachRunBeforeTheTable)
{
  TemporaryPrefix output;
  DemoProcess process(
    {"--error-table", ShippedSceneFile("lying_paper"), "--output", output.path().string()}, {});
  ASSERT_EQ(process.WaitForExit(kStartUp * 3), 0) << process.output();
  const std::string & out = process.output();
  const auto first = out.find("run 1 of 3 (exact masks): rendering the scene");
  const auto last = out.find("run 3 of 3 (shrunk3 masks)");
  const auto table = out.find("| paper | 0 | top-down | ");
  ASSERT_NE(first, std::string::npos) << out;
  ASSERT_NE(last, std::string::npos) << out;
  ASSERT_NE(table, std::string::npos) << out;
  EXPECT_LT(first, last);
  EXPECT_LT(last, table);
}

// A scene without floor_z lies on the shipped configuration's floor: the answer is the one of the
// shipped scene, which states that floor.
TEST(Run, SceneWithoutFloorZTakesTheShippedFloor)
{
  TemporaryPrefix folder;
  const std::string shipped_file = ShippedSceneFile("lying_paper");
  const fs::path without = folder.path() / "no_floor_z.yaml";
  WriteText(
    without,
    Replaced(orvanite_scene_sim::ReadTextFile(shipped_file), "floor_z: -0.176", "# no floor"));
  std::vector<std::string> answers;
  for (const std::string & scene : {shipped_file, without.string()}) {
    DemoProcess process(
      {scene, "--calls", "1", "--output", (folder.path() / "out").string(), "--detect-timeout-ms",
       "10000"},
      {});
    ASSERT_EQ(process.WaitForExit(kStartUp), 0) << process.output();
    const auto from = process.output().find("--- answer 1 of 1");
    const auto to = process.output().find("stopping the detection node");
    ASSERT_NE(from, std::string::npos) << process.output();
    ASSERT_NE(to, std::string::npos) << process.output();
    answers.push_back(process.output().substr(from, to - from));
  }
  EXPECT_NE(answers[0].find("# grasps paper: "), std::string::npos) << answers[0];
  EXPECT_EQ(answers[1], answers[0]);
}

// Ctrl-C while the node starts is an interruption too, never a configuration error. The start
// takes a tenth of a second or more (the player's first camera info comes after one frame
// period), so the signal nearly always lands in it; if it lands later, the run is interrupted
// while it waits for the answer, which is named as an interruption as well.
// SIGINT or SIGTERM at any moment ends the demo with one message naming what was interrupted and
// status 130, never with an error, however long the node would wait for a camera.
void ExpectOneInterruption(const std::string & output, const std::string & expected)
{
  std::size_t interruptions = 0;
  for (auto at = output.find("interrupted"); at != std::string::npos;
       at = output.find("interrupted", at + 1)) {
    ++interruptions;
  }
  EXPECT_EQ(interruptions, 1U) << output;
  EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
  for (const char * wrong :
       {"rejected the configuration", "start-up failed", "cannot create",
        "orvanite_demo: ", "did not answer in time", "did not appear", "context is not valid"}) {
    EXPECT_EQ(output.find(wrong), std::string::npos) << wrong << "\n" << output;
  }
}

// A time-out of minutes that no case waits for: only the signal ends a wait for a camera.
constexpr char kMinutes[] = "600000";

TEST(Run, InterruptionDuringStartUpIsNamed)
{
  struct Case
  {
    std::vector<std::string> args;
    const char * expected;
  };
  TemporaryPrefix output;
  const std::string out = output.path().string();
  const std::string scene = ShippedSceneFile("lying_paper");
  const Case cases[] = {
    {{scene, "--calls", "1", "--detect-timeout-ms", kMinutes, "--output", out},
     "interrupted while "},
    {{"--error-table", scene, "--output", out}, "interrupted: no table"},
  };
  for (const int signal_number : {SIGINT, SIGTERM}) {
    for (const Case & c : cases) {
      DemoProcess process(c.args, {});
      // Printed just before the scene is rendered and the node is built.
      ASSERT_TRUE(process.WaitForOutput("rendering the scene", kStartUp)) << process.output();
      process.Signal(signal_number);
      EXPECT_EQ(process.WaitForExit(kStartUp), 130) << process.output();
      ExpectOneInterruption(process.output(), c.expected);
    }
  }
}

// The error codes of a run's answers, in order.
std::vector<std::string> ErrorCodes(const std::string & output)
{
  std::vector<std::string> codes;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("error_code: ", 0) == 0) {
      codes.push_back(line.substr(12));
    }
  }
  return codes;
}

// A run owns its --output folder: a second run on it is refused at once and the first one's
// answers stay what they are alone (here no target within 0.5 m, and no debug files, though the
// second asked for them). The first is stopped while the second tries, so that it holds the
// folder however long the second takes.
TEST(Run, TwoRunsOnOneOutputFolder)
{
  TemporaryPrefix output;
  const std::string folder = output.path().string();
  DemoProcess first(
    {ShippedSceneFile("beyond_radius"), "--max-grab-radius", "0.5", "--calls", "3", "--output",
     folder, "--detect-timeout-ms", "3600000"},
    {});
  ASSERT_TRUE(first.WaitForOutput("waiting for the node's first frame", kStartUp))
    << first.output();
  first.Signal(SIGSTOP);
  DemoProcess second(
    {ShippedSceneFile("lying_paper"), "--debug", "--calls", "3", "--output", folder}, {});
  const int second_status = second.WaitForExit(kStartUp);
  first.Signal(SIGCONT);
  EXPECT_EQ(second_status, kUsage);
  EXPECT_EQ(
    second.output(), "orvanite_demo: the output folder " + folder +
                       " is in use by another orvanite_demo run (process " +
                       std::to_string(first.pid()) +
                       "): wait for it to end or give this run a folder of its own with "
                       "--output DIR\n");
  ASSERT_EQ(first.WaitForExit(kStartUp), 0) << first.output();
  EXPECT_EQ(ErrorCodes(first.output()), std::vector<std::string>(3, "102200010")) << first.output();
  EXPECT_NE(first.output().find(": 0 annotated images, 0 PLY clouds"), std::string::npos)
    << first.output();
}

// Runs on two folders at once both answer as they do alone: the second starts while the first
// is stopped with its node up, so that both run together.
TEST(Run, TwoRunsOnTwoOutputFolders)
{
  TemporaryPrefix first_output;
  TemporaryPrefix second_output;
  DemoProcess first(
    {ShippedSceneFile("beyond_radius"), "--max-grab-radius", "0.5", "--calls", "3", "--output",
     first_output.path().string(), "--detect-timeout-ms", "3600000"},
    {});
  ASSERT_TRUE(first.WaitForOutput("waiting for the node's first frame", kStartUp))
    << first.output();
  first.Signal(SIGSTOP);
  DemoProcess second(
    {ShippedSceneFile("two_cameras"), "--calls", "3", "--output", second_output.path().string(),
     "--detect-timeout-ms", "3600000"},
    {});
  const bool second_started = second.WaitForOutput("waiting for the node's first frame", kStartUp);
  first.Signal(SIGCONT);
  ASSERT_TRUE(second_started) << second.output();
  ASSERT_EQ(first.WaitForExit(kStartUp), 0) << first.output();
  ASSERT_EQ(second.WaitForExit(kStartUp), 0) << second.output();
  EXPECT_EQ(ErrorCodes(first.output()), std::vector<std::string>(3, "102200010")) << first.output();
  EXPECT_EQ(ErrorCodes(second.output()), std::vector<std::string>(3, "102200000"))
    << second.output();
}

TEST(Run, InterruptionIsNamedAndTheSummaryStillComes)
{
  struct Case
  {
    const char * moment;
    const char * printed_before;  // the signal comes once this is printed
  };
  const Case cases[] = {
    {"while the client waits for its first answer", "waiting for the node's first frame"},
    {"between two calls or in the next one", "--- answer 2 of 1000"},
  };
  for (const int signal_number : {SIGINT, SIGTERM}) {
    for (const Case & c : cases) {
      SCOPED_TRACE(std::string(c.moment) + ", signal " + std::to_string(signal_number));
      TemporaryPrefix output;
      DemoProcess process(
        {ShippedSceneFile("lying_paper"), "--calls", "1000", "--detect-timeout-ms", kMinutes,
         "--output", output.path().string()},
        {});
      ASSERT_TRUE(process.WaitForOutput(c.printed_before, kStartUp)) << process.output();
      process.Signal(signal_number);
      EXPECT_EQ(process.WaitForExit(kStartUp), 130) << process.output();
      const std::string & out = process.output();
      ExpectOneInterruption(out, "interrupted while waiting for answer ");
      EXPECT_NE(out.find(" of 1000\n"), std::string::npos) << out;
      EXPECT_NE(out.find("debug files in"), std::string::npos) << out;
    }
  }
}

}  // namespace
}  // namespace orvanite_demo_test
