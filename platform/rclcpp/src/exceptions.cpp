/*
 * Builds rclcpp's exception messages. Name validation errors carry a caret that points at the bad
 * character. RCL errors join a caller prefix with an rcl error state's message, file and line.
 * throw_from_rcl_error reads the error state (by default the current global one) and copies it
 * into an RCLErrorBase. It then optionally resets that state and throws RCLError. The detail
 * helpers set an rcutils error message first and then go through the same path.
 */
#include "rclcpp/exceptions.hpp"

#include "rclcpp/context.hpp"
#include "rclcpp/detail/context_check.hpp"

namespace rclcpp
{
namespace exceptions
{

NameValidationError::NameValidationError(
  const char * name_type_, const char * name_, const char * error_msg_, size_t invalid_index_)
: std::invalid_argument(format_error(name_type_, name_, error_msg_, invalid_index_))
, name_type(name_type_)
, name(name_)
, error_msg(error_msg_)
, invalid_index(invalid_index_)
{
}

std::string NameValidationError::format_error(
  const char * name_type, const char * name, const char * error_msg, size_t invalid_index)
{
  // The caret line starts with three spaces, the width of the two spaces and quote before the
  // name, plus invalid_index spaces. For example, name "a b" with index 1 puts the caret under the
  // space.
  return std::string("Invalid ") + name_type + ": " + error_msg + ":\n  '" + name + "'\n   " +
         std::string(invalid_index, ' ') + "^\n";
}

InvalidNodeNameError::InvalidNodeNameError(
  const char * node_name, const char * error_msg, size_t invalid_index)
: NameValidationError("node name", node_name, error_msg, invalid_index)
{
}

InvalidNamespaceError::InvalidNamespaceError(
  const char * namespace_, const char * error_msg, size_t invalid_index)
: NameValidationError("namespace", namespace_, error_msg, invalid_index)
{
}

InvalidTopicNameError::InvalidTopicNameError(
  const char * topic_name, const char * error_msg, size_t invalid_index)
: NameValidationError("topic name", topic_name, error_msg, invalid_index)
{
}

InvalidServiceNameError::InvalidServiceNameError(
  const char * service_name, const char * error_msg, size_t invalid_index)
: NameValidationError("service name", service_name, error_msg, invalid_index)
{
}

// message and file are copied out of error_state, so the exception stays usable after the error
// state is reset; error_state must not be null.
RCLErrorBase::RCLErrorBase(rcl_ret_t ret, const rcl_error_state_t * error_state)
: ret(ret)
, message(error_state->message)
, file(error_state->file)
, line(error_state->line_number)
, formatted_message(message + ", at " + file + ":" + std::to_string(line))
{
}

RCLError::RCLError(rcl_ret_t ret, const rcl_error_state_t * error_state, const std::string & prefix)
: RCLError(RCLErrorBase(ret, error_state), prefix)
{
}

RCLError::RCLError(const RCLErrorBase & base_exc, const std::string & prefix)
: RCLErrorBase(base_exc), std::runtime_error(prefix + base_exc.formatted_message)
{
}

void throw_from_rcl_error(
  rcl_ret_t ret, const std::string & prefix, const rcl_error_state_t * error_state,
  void (*reset_error)())
{
  // A success code has no error to report and is refused with std::invalid_argument rather than
  // turned into an RCLError.
  if (ret == RCL_RET_OK) {
    throw std::invalid_argument("ret is RCL_RET_OK");
  }
  if (error_state == nullptr) {
    error_state = rcl_get_error_state();
  }
  // Built before reset_error runs, because resetting may clear the state that error_state points
  // to.
  const RCLErrorBase base_exc(ret, error_state);
  if (reset_error != nullptr) {
    reset_error();
  }
  throw RCLError(base_exc, prefix.empty() ? prefix : prefix + ": ");
}

}  // namespace exceptions

namespace detail
{

void throw_invalid_context(const char * prefix)
{
  RCUTILS_SET_ERROR_MSG(
    "the given context is not valid, either rcl_init() was not called or rcl_shutdown() was "
    "called.");
  exceptions::throw_from_rcl_error(RCL_RET_NOT_INIT, prefix);
}

void throw_unless_valid(const Context & context, const char * prefix)
{
  if (!context.is_valid()) {
    throw_invalid_context(prefix);
  }
}

// Unlike throw_unless_valid, this reports RCL_RET_NODE_INVALID with "rcl node's context is
// invalid", the form used for entities created on a node.
void throw_unless_node_valid(const Context & context, const char * prefix)
{
  if (!context.is_valid()) {
    RCUTILS_SET_ERROR_MSG("rcl node's context is invalid");
    exceptions::throw_from_rcl_error(RCL_RET_NODE_INVALID, prefix);
  }
}

}  // namespace detail
}  // namespace rclcpp
