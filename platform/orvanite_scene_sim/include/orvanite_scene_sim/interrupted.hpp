// A shutdown of ROS (SIGINT, SIGTERM) at any moment is an interruption, never a failure.
//
// Once the context has shut down, Humble refuses every executor, wait set, guard condition, node
// or timer made on it (rclcpp::exceptions::RCLError), and a signal can come between any two
// steps: what failed after the shutdown says only that, whatever it was.
#ifndef ORVANITE_SCENE_SIM__INTERRUPTED_HPP_
#define ORVANITE_SCENE_SIM__INTERRUPTED_HPP_

#include <exception>
#include <stdexcept>
#include <string>

#include <rclcpp/rclcpp.hpp>

namespace orvanite_scene_sim
{

// Thrown when ROS shuts down while the caller waits or starts something.
class Interrupted : public std::runtime_error
{
public:
  using std::runtime_error::runtime_error;
};

// For a catch handler: throws Interrupted(`interruption`) when `context` (null: the global one)
// has shut down, and otherwise rethrows the exception being handled.
[[noreturn]] inline void RethrowUnlessInterrupted(
  const std::string & interruption, const rclcpp::Context::SharedPtr & context = nullptr)
{
  if (!rclcpp::ok(context)) {
    throw Interrupted(interruption);
  }
  throw;
}

// What `step` returns; what it throws, or Interrupted(`interruption`) once ROS has shut down.
template <typename Step>
auto UnlessInterrupted(const std::string & interruption, Step step)
{
  try {
    return step();
  } catch (const std::exception &) {
    RethrowUnlessInterrupted(interruption);
  }
}

}  // namespace orvanite_scene_sim

#endif  // ORVANITE_SCENE_SIM__INTERRUPTED_HPP_
