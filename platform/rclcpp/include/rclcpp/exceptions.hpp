// Exceptions of the rclcpp API that callers may catch by name.
#ifndef RCLCPP__EXCEPTIONS_HPP_
#define RCLCPP__EXCEPTIONS_HPP_

#include <cstddef>
#include <stdexcept>
#include <string>

#include "rcl/error_handling.h"
#include "rcl/types.h"

namespace rclcpp
{
namespace exceptions
{

// A node, namespace, topic or service name that does not follow the ROS 2 naming rules.
// The text names the kind of name, the rule broken, the name and the offending position.
class NameValidationError : public std::invalid_argument
{
public:
  NameValidationError(
    const char * name_type_, const char * name_, const char * error_msg_, size_t invalid_index_);

  static std::string format_error(
    const char * name_type, const char * name, const char * error_msg, size_t invalid_index);

  const std::string name_type;
  const std::string name;
  const std::string error_msg;
  const size_t invalid_index;
};

class InvalidNodeNameError : public NameValidationError
{
public:
  InvalidNodeNameError(const char * node_name, const char * error_msg, size_t invalid_index);
};

class InvalidNamespaceError : public NameValidationError
{
public:
  InvalidNamespaceError(const char * namespace_, const char * error_msg, size_t invalid_index);
};

class InvalidTopicNameError : public NameValidationError
{
public:
  InvalidTopicNameError(const char * topic_name, const char * error_msg, size_t invalid_index);
};

class InvalidServiceNameError : public NameValidationError
{
public:
  InvalidServiceNameError(const char * service_name, const char * error_msg, size_t invalid_index);
};

// The rcl error behind an exception: return code, message and where rcl set it, and the three
// as rcl formats them ("<message>, at <file>:<line>").
class RCLErrorBase
{
public:
  RCLErrorBase(rcl_ret_t ret, const rcl_error_state_t * error_state);
  virtual ~RCLErrorBase() {}

  rcl_ret_t ret;
  std::string message;
  std::string file;
  size_t line;
  std::string formatted_message;
};

// A request that rcl refuses, e.g. creating an entity on a context that has shut down; what()
// is the prefix followed by the formatted message.
class RCLError : public RCLErrorBase, public std::runtime_error
{
public:
  RCLError(rcl_ret_t ret, const rcl_error_state_t * error_state, const std::string & prefix);
  RCLError(const RCLErrorBase & base_exc, const std::string & prefix);
};

// Throws RCLError for `ret` (not RCL_RET_OK) from the current rcl error (or `error_state`), its
// what() "<prefix>: <formatted message>" (just the message for an empty prefix), and resets
// the error. Humble throws subclasses for RCL_RET_BAD_ALLOC, RCL_RET_INVALID_ARGUMENT and
// RCL_RET_INVALID_ROS_ARGS, which this stand-in never raises.
[[noreturn]] void throw_from_rcl_error(
  rcl_ret_t ret, const std::string & prefix = "", const rcl_error_state_t * error_state = nullptr,
  void (*reset_error)() = rcl_reset_error);

}  // namespace exceptions
}  // namespace rclcpp

#endif  // RCLCPP__EXCEPTIONS_HPP_
