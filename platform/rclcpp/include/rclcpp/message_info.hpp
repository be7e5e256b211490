// Metadata delivered with a message.
#ifndef RCLCPP__MESSAGE_INFO_HPP_
#define RCLCPP__MESSAGE_INFO_HPP_

#include "rmw/types.h"

namespace rclcpp
{

class MessageInfo
{
public:
  MessageInfo() = default;
  // Left implicit so that an rmw_message_info_t can be passed wherever a MessageInfo is expected;
  // the struct is stored by value.
  MessageInfo(const rmw_message_info_t & rmw_message_info)  // NOLINT: implicit
  : rmw_message_info_(rmw_message_info)
  {
  }
  virtual ~MessageInfo() = default;

  const rmw_message_info_t & get_rmw_message_info() const { return rmw_message_info_; }
  rmw_message_info_t & get_rmw_message_info() { return rmw_message_info_; }

private:
  // The empty braces zero every field, so a default-constructed MessageInfo carries all-zero
  // metadata.
  rmw_message_info_t rmw_message_info_{};
};

}  // namespace rclcpp

#endif  // RCLCPP__MESSAGE_INFO_HPP_
