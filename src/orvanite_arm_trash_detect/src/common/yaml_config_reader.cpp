/*
 * Loads one YAML configuration file and turns each problem it finds into a ConfigError whose text
 * names the file, the key path and the reason. The constructor checks that the path is a readable
 * regular file, parses it, then walks the whole tree once to refuse any key given twice in the
 * same map. Read, ReadEntry and ReadList look a key up in a named top-level map and convert it.
 * The InRange variants add a check against a ValueRange, and ReadWindowInRange also demands that
 * the lower bound is not above the upper. The templates are defined here and explicitly
 * instantiated at the end for the type combinations listed there.
 */
#include "common/yaml_config_reader.hpp"

#include <cerrno>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>
#include <utility>

#include <fmt/format.h>

namespace orvanite
{
namespace
{

// Only the five specialisations below are defined, so Convert can be instantiated only for bool,
// int, unsigned int, float and std::string.
template <typename T>
const char * TypeName();
template <>
const char * TypeName<bool>()
{
  return "bool";
}
template <>
const char * TypeName<int>()
{
  return "int";
}
template <>
const char * TypeName<unsigned int>()
{
  return "unsigned int";
}
template <>
const char * TypeName<float>()
{
  return "float";
}
template <>
const char * TypeName<std::string>()
{
  return "string";
}

// Builds the path used in messages about one list entry: map "m", key "k" and index 2 give
// "m/k[2]".
std::string EntryPath(const std::string & map, const std::string & key, std::size_t index)
{
  return map + "/" + key + "[" + std::to_string(index) + "]";
}

// Fail always throws, so the catch block never falls through. A scalar is quoted as written, for
// example "cannot convert 'abc' to int".
template <typename T>
T Convert(const YamlConfigReader & reader, const YAML::Node & value, const std::string & key_path)
{
  try {
    return value.as<T>();
  } catch (const YAML::Exception &) {
    const std::string shown = value.IsScalar() ? "'" + value.Scalar() + "'" : "a non-scalar value";
    reader.Fail(key_path, "cannot convert " + shown + " to " + TypeName<T>());
  }
}

// Collections already checked, by their start in the file. An alias is the node of its anchor:
// it is checked once, and a map that holds an alias of itself is not walked for ever.
using CheckedNodes = std::multimap<int, YAML::Node>;

// Collections are filed by their start offset in the file. Nodes that share an offset are told
// apart by is(), which compares identity, so an alias of an anchor already recorded returns false.
bool FirstVisit(const YAML::Node & node, CheckedNodes & checked)
{
  const auto [first, last] = checked.equal_range(node.Mark().pos);
  for (auto it = first; it != last; ++it) {
    if (it->second.is(node)) {
      return false;
    }
  }
  checked.emplace(node.Mark().pos, node);
  return true;
}

// At the root the path is empty, so a top-level key appears without a leading slash.
std::string Child(const std::string & key_path, const std::string & key)
{
  return key_path.empty() ? key : key_path + "/" + key;
}

// Keys that are plain values are compared as written; other keys are never looked up.
void RefuseRepeatedKeys(
  const YamlConfigReader & reader, const YAML::Node & node, const std::string & key_path,
  CheckedNodes & checked)
{
  // Scalars end the walk, and so do collections seen before. The recursion covers every sequence
  // entry and every map value.
  if (!(node.IsMap() || node.IsSequence()) || !FirstVisit(node, checked)) {
    return;
  }
  if (node.IsSequence()) {
    for (std::size_t i = 0; i < node.size(); ++i) {
      RefuseRepeatedKeys(reader, node[i], key_path + "[" + std::to_string(i) + "]", checked);
    }
    return;
  }
  std::map<std::string, int> lines;  // key -> its line, from 1
  for (const auto & entry : node) {
    if (!entry.first.IsScalar()) {
      continue;
    }
    const std::string & key = entry.first.Scalar();
    // Mark().line counts from 0, so 1 is added to give the line number an editor shows.
    const int line = entry.first.Mark().line + 1;
    const auto [earlier, first_time] = lines.emplace(key, line);
    if (!first_time) {
      reader.Fail(
        Child(key_path, key),
        earlier->second == line
          ? fmt::format("given twice, both on line {}", line)
          : fmt::format("given twice, on lines {} and {}", earlier->second, line));
    }
    RefuseRepeatedKeys(reader, entry.second, Child(key_path, key), checked);
  }
}

}  // namespace

std::string ConfigProblem(
  const std::string & path, const std::string & key_path, const std::string & reason)
{
  return path + ": " + key_path + ": " + reason;
}

// Returns an empty string when the file can be read, otherwise a reason to append to the "cannot
// load the file" message. The error_code overload of status reports a failure through `error`
// instead of throwing.
std::string UnreadableFileReason(const std::string & path)
{
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error) {
    return error.message();
  }
  if (fs::is_directory(status)) {
    return "a folder, not a regular file";
  }
  if (!fs::is_regular_file(status)) {
    return "not a regular file";
  }
  // Opening the file catches permission problems that status does not show. The reason comes from
  // errno after the failed open.
  const std::ifstream probe(path);
  if (!probe.is_open()) {
    return std::string("cannot be opened: ") + std::strerror(errno);
  }
  return {};
}

// Checking the path first gives a specific reason instead of a parser message. Parse errors are
// wrapped into ConfigError too. The repeated-key walk covers the whole file, so a duplicate stops
// loading even under a key nothing reads.
YamlConfigReader::YamlConfigReader(std::string path) : path_(std::move(path))
{
  const std::string unreadable = UnreadableFileReason(path_);
  if (!unreadable.empty()) {
    throw ConfigError(path_ + ": cannot load the file: " + unreadable);
  }
  try {
    root_ = YAML::LoadFile(path_);
  } catch (const std::exception & e) {
    throw ConfigError(path_ + ": cannot load the file: " + e.what());
  }
  CheckedNodes checked;
  RefuseRepeatedKeys(*this, root_, "", checked);
}

std::string YamlConfigReader::Describe(
  const std::string & key_path, const std::string & reason) const
{
  return ConfigProblem(path_, key_path, reason);
}

void YamlConfigReader::Fail(const std::string & key_path, const std::string & reason) const
{
  throw ConfigError(Describe(key_path, reason));
}

YAML::Node YamlConfigReader::Lookup(const std::string & map, const std::string & key) const
{
  const YAML::Node & root = root_;  // const access never inserts missing keys
  if (!root.IsMap()) {
    Fail(map, "missing map (the file's root is not a map)");
  }
  // Indexing the const root never adds the map. An absent map and a value that is not a map both
  // report "missing map".
  const YAML::Node map_node = root[map];
  if (!map_node.IsDefined() || !map_node.IsMap()) {
    Fail(map, "missing map");
  }
  const YAML::Node value = map_node[key];
  if (!value.IsDefined()) {
    Fail(map + "/" + key, "missing key");
  }
  return value;
}

template <typename T>
T YamlConfigReader::Read(const std::string & map, const std::string & key) const
{
  return Convert<T>(*this, Lookup(map, key), map + "/" + key);
}

template <typename T>
T YamlConfigReader::ReadEntry(
  const std::string & map, const std::string & key, std::size_t index) const
{
  // The value must be a list and the index must lie inside it before conversion. With a 3-entry
  // list and index 5, the message is "missing list entry (the list has 3)".
  const YAML::Node list = Lookup(map, key);
  const std::string key_path = EntryPath(map, key, index);
  if (!list.IsSequence()) {
    Fail(map + "/" + key, "not a list");
  }
  if (index >= list.size()) {
    Fail(key_path, "missing list entry (the list has " + std::to_string(list.size()) + ")");
  }
  return Convert<T>(*this, list[index], key_path);
}

template <typename T>
std::vector<T> YamlConfigReader::ReadList(const std::string & map, const std::string & key) const
{
  const YAML::Node list = Lookup(map, key);
  if (!list.IsSequence()) {
    Fail(map + "/" + key, "not a list");
  }
  std::vector<T> values;
  // Each entry is converted in order, and the first that fails throws with its own indexed path.
  // An empty list yields an empty vector.
  for (std::size_t i = 0; i < list.size(); ++i) {
    values.push_back(Convert<T>(*this, list[i], EntryPath(map, key, i)));
  }
  return values;
}

template <typename T>
T YamlConfigReader::CheckRange(
  const std::string & key_path, T value, const ValueRange<T> & range) const
{
  // NaN fails Contains, so it is refused like any out-of-range value. The message is, for example,
  // "12 is outside [0, 10]".
  if (!range.Contains(value)) {
    Fail(key_path, fmt::format("{} is outside [{}, {}]", value, range.min, range.max));
  }
  return value;
}

template <typename T>
void YamlConfigReader::CheckNotAbove(
  const std::string & map, const std::string & min_key, T min, const std::string & max_key,
  T max) const
{
  // Equal bounds are accepted. The message names the lower key, for example "0.5 is above max_key
  // 0.2".
  if (min > max) {
    Fail(map + "/" + min_key, fmt::format("{} is above {} {}", min, max_key, max));
  }
}

template <typename T>
std::pair<T, T> YamlConfigReader::ReadWindowInRange(
  const std::string & map, const std::string & min_key, const std::string & max_key,
  const ValueRange<T> & range) const
{
  // Each bound is range-checked first, so a value outside the range is reported before any
  // ordering problem.
  const T min = ReadInRange(map, min_key, range);
  const T max = ReadInRange(map, max_key, range);
  CheckNotAbove(map, min_key, min, max_key, max);
  return {min, max};
}

template <typename T>
T YamlConfigReader::ReadInRange(
  const std::string & map, const std::string & key, const ValueRange<T> & range) const
{
  return CheckRange(map + "/" + key, Read<T>(map, key), range);
}

template <typename T>
std::vector<T> YamlConfigReader::ReadListInRange(
  const std::string & map, const std::string & key, const ValueRange<T> & range) const
{
  const std::vector<T> values = ReadList<T>(map, key);
  for (std::size_t i = 0; i < values.size(); ++i) {
    CheckRange(EntryPath(map, key, i), values[i], range);
  }
  return values;
}

template <typename T>
T YamlConfigReader::ReadEntryInRange(
  const std::string & map, const std::string & key, std::size_t index,
  const ValueRange<T> & range) const
{
  return CheckRange(EntryPath(map, key, index), ReadEntry<T>(map, key, index), range);
}

// Explicit instantiations for the types and functions other files link against. The double checks
// take values that are read elsewhere and passed in.
template bool YamlConfigReader::Read<bool>(const std::string &, const std::string &) const;
template int YamlConfigReader::Read<int>(const std::string &, const std::string &) const;
template unsigned int YamlConfigReader::Read<unsigned int>(
  const std::string &, const std::string &) const;
template float YamlConfigReader::Read<float>(const std::string &, const std::string &) const;
template std::string YamlConfigReader::Read<std::string>(
  const std::string &, const std::string &) const;
template std::vector<int> YamlConfigReader::ReadList<int>(
  const std::string &, const std::string &) const;
template std::vector<std::string> YamlConfigReader::ReadList<std::string>(
  const std::string &, const std::string &) const;
template float YamlConfigReader::ReadEntry<float>(
  const std::string &, const std::string &, std::size_t) const;
template int YamlConfigReader::ReadInRange<int>(
  const std::string &, const std::string &, const ValueRange<int> &) const;
template unsigned int YamlConfigReader::ReadInRange<unsigned int>(
  const std::string &, const std::string &, const ValueRange<unsigned int> &) const;
template float YamlConfigReader::ReadInRange<float>(
  const std::string &, const std::string &, const ValueRange<float> &) const;
template std::vector<int> YamlConfigReader::ReadListInRange<int>(
  const std::string &, const std::string &, const ValueRange<int> &) const;
template float YamlConfigReader::ReadEntryInRange<float>(
  const std::string &, const std::string &, std::size_t, const ValueRange<float> &) const;
template float YamlConfigReader::CheckRange<float>(
  const std::string &, float, const ValueRange<float> &) const;
template double YamlConfigReader::CheckRange<double>(
  const std::string &, double, const ValueRange<double> &) const;
template void YamlConfigReader::CheckNotAbove<double>(
  const std::string &, const std::string &, double, const std::string &, double) const;
template std::pair<float, float> YamlConfigReader::ReadWindowInRange<float>(
  const std::string &, const std::string &, const std::string &, const ValueRange<float> &) const;

}  // namespace orvanite
