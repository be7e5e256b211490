// Result of spin_until_future_complete.
#ifndef RCLCPP__FUTURE_RETURN_CODE_HPP_
#define RCLCPP__FUTURE_RETURN_CODE_HPP_

#include <string>

namespace rclcpp
{

enum class FutureReturnCode
{
  SUCCESS,
  INTERRUPTED,
  TIMEOUT
};

// Returns the enumerator's name with its value in parentheses, such as "INTERRUPTED (1)", or
// "UNKNOWN" otherwise.
std::string to_string(const FutureReturnCode & future_return_code);

}  // namespace rclcpp

#endif  // RCLCPP__FUTURE_RETURN_CODE_HPP_
