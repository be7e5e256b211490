// What rcl answers when an entity is made on a context that is not valid (never initialised, or
// shut down by rclcpp::shutdown() or a signal), thrown as rclcpp throws it: RCLError with
// "<prefix>: <rcl's message>, at <file>:<line>". A guard condition, a wait set, and so an
// executor, a node, a timer or wait_for_message meet the context itself; a publisher,
// subscription, service or client meets it through its node.
#ifndef RCLCPP__DETAIL__CONTEXT_CHECK_HPP_
#define RCLCPP__DETAIL__CONTEXT_CHECK_HPP_

namespace rclcpp
{
class Context;

namespace detail
{

// "<prefix>: the given context is not valid, either rcl_init() was not called or rcl_shutdown()
// was called., at ..."
[[noreturn]] void throw_invalid_context(const char * prefix);
// The same unless the context is valid.
void throw_unless_valid(const Context & context, const char * prefix);
// "<prefix>: rcl node's context is invalid, at ..." unless the node's context is valid.
void throw_unless_node_valid(const Context & context, const char * prefix);

}  // namespace detail
}  // namespace rclcpp

#endif  // RCLCPP__DETAIL__CONTEXT_CHECK_HPP_
