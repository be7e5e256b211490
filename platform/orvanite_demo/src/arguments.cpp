/*
 * Turns the words after the program name into an Arguments value, checking each option as it is
 * read and throwing UsageError with a message that names the option, the text given and what it
 * accepts. Numbers go through ParseInt or ParseNumber against ranges; the radius and timeout
 * ranges come from the node's config_range header, so the demo accepts what the node accepts, and
 * RangeText writes the same bounds into both the errors and UsageText. Options that only shape
 * service calls are collected as they appear, so that pairing them with --error-table can be
 * refused once the whole line is read.
 */
#include "arguments.hpp"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include <orvanite_arm_trash_detect/common/config_ranges.hpp>

namespace orvanite_demo
{

namespace
{
namespace node_range = orvanite::config_range;
using orvanite::ValueRange;

// Both ends are accepted, since ParseInt refuses only values below min or above max: 1 and 1000
// pass, 0 and 1001 do not.
constexpr ValueRange<int> kCalls{1, 1000};

std::string BoundText(int value) { return std::to_string(value); }

// The shortest text that reads back as `value`, as the node's range errors show it.
std::string BoundText(float value)
{
  // Enough room for the shortest round-trip text of any float; to_chars returns the end of what it
  // wrote, so the string holds exactly that text, and 0.001f shows as "0.001" rather than a long
  // decimal expansion.
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof(text), value).ptr);
}

template <typename T>
std::string RangeText(const ValueRange<T> & range)
{
  return BoundText(range.min) + " .. " + BoundText(range.max);
}

// The whole text as a decimal integer in `range`.
int ParseInt(const std::string & option, const std::string & text, const ValueRange<int> & range)
{
  char * end = nullptr;
  // strtol only sets errno on failure, so a stale ERANGE left by an earlier call would otherwise
  // refuse a good number.
  errno = 0;
  const long value = std::strtol(text.c_str(), &end, 10);
  // An empty text leaves end on its terminator, hence the separate empty check; *end catches
  // trailing text such as "3x"; the range is checked on the long, so "99999999999" is refused
  // before any narrowing.
  if (text.empty() || *end != '\0' || errno == ERANGE || value < range.min || value > range.max) {
    throw UsageError(option + " " + text + ": must be a whole number in " + RangeText(range));
  }
  // The range lies inside int, so the narrowing keeps the value.
  return static_cast<int>(value);
}

// The whole text as a finite number that lies in `range` once read as the node reads it, as a
// float.
double ParseNumber(
  const std::string & option, const std::string & text, const ValueRange<float> & range)
{
  char * end = nullptr;
  errno = 0;
  const double value = std::strtod(text.c_str(), &end);
  // NaN fails every comparison and infinity exceeds FLT_MAX, so both are refused here, as is
  // "1e39", before the cast to float; the range is then checked on the float the node would hold,
  // so "1e-9" becomes a tiny float below 0.001 and is refused.
  if (
    text.empty() || *end != '\0' || errno == ERANGE || !(std::fabs(value) <= FLT_MAX) ||
    !range.Contains(static_cast<float>(value))) {
    throw UsageError(option + " " + text + ": must be a number in " + RangeText(range));
  }
  // The double as typed is returned, not its float rounding.
  return value;
}
}  // namespace

std::string UsageText()
{
  return "usage: orvanite_demo [SCENE.yaml] [--calls N] [--output DIR] [--max-grab-radius M]\n"
         "                     [--detect-timeout-ms MS] [--debug]\n"
         "       orvanite_demo --error-table [SCENE.yaml] [--output DIR]\n"
         "       orvanite_demo --help\n"
         "\n"
         "Runs the detection node on a synthetic RGB-D scene in this process and calls its\n"
         "ArmTrashPose service, printing each answer. The node reads the shipped configuration,\n"
         "changed only where the scene requires it (see the README).\n"
         "\n"
         "  SCENE.yaml              scene file (default: the shipped several_litter scene)\n"
         "  --calls N               service calls, " +
         RangeText(kCalls) +
         " (default 3)\n"
         "  --output DIR            configuration overlay and debug files (default\n"
         "                          /tmp/orvanite_demo); one run at a time per folder\n"
         "  --max-grab-radius M     max_grab_radius of the service, m, " +
         RangeText(node_range::kChoiceRadius) +
         "\n"
         "                          (default: the shipped value)\n"
         "  --detect-timeout-ms MS  detect_timeout_ms of the service, " +
         RangeText(node_range::kDetectTimeoutMs) +
         "\n"
         "                          (default: the shipped value)\n"
         "  --debug                 is_debug on: debug images and clouds under DIR/debug\n"
         "  --error-table           grasp-point errors per object with exact, bleeding and\n"
         "                          shrunken masks, as a Markdown table\n"
         "  -h, --help              this text\n";
}

Arguments ParseArguments(const std::vector<std::string> & args)
{
  Arguments parsed;
  // Holds the call-only options in the order given, so the error below names the first of them.
  std::vector<std::string> call_options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string & arg = args[i];
    // Advances i past the value, so the value is never read again as an option or scene file; an
    // option given last, such as a lone --calls, throws "needs a value".
    const auto value = [&]() {
      if (i + 1 >= args.size()) {
        throw UsageError(arg + " needs a value");
      }
      return args[++i];
    };
    // Help does not end parsing: a bad option later on the line still throws.
    if (arg == "-h" || arg == "--help") {
      parsed.help = true;
    } else if (arg == "--calls") {
      parsed.calls = ParseInt(arg, value(), kCalls);
      call_options.push_back(arg);
    } else if (arg == "--output") {
      parsed.output = value();
      if (parsed.output.empty()) {
        throw UsageError("--output needs a folder");
      }
    } else if (arg == "--max-grab-radius") {
      parsed.max_grab_radius = ParseNumber(arg, value(), node_range::kChoiceRadius);
      call_options.push_back(arg);
    } else if (arg == "--detect-timeout-ms") {
      parsed.detect_timeout_ms = ParseInt(arg, value(), node_range::kDetectTimeoutMs);
      call_options.push_back(arg);
    } else if (arg == "--debug") {
      parsed.debug = true;
      call_options.push_back(arg);
    } else if (arg == "--error-table") {
      parsed.error_table = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      throw UsageError("unknown option " + arg);
    } else if (!parsed.scene_file.empty()) {
      throw UsageError("one scene file only, but " + parsed.scene_file + " and " + arg + " given");
    } else {
      parsed.scene_file = arg;
    }
  }
  // Checked after the loop, so the order does not matter: "--calls 2 --error-table" is refused as
  // well; --output is not collected and stays allowed.
  if (parsed.error_table && !call_options.empty()) {
    throw UsageError(
      call_options.front() +
      " does not apply to --error-table, which takes SCENE.yaml and "
      "--output only");
  }
  return parsed;
}

}  // namespace orvanite_demo
