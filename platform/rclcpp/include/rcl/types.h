// Return codes of the rcl API (the subset this workspace uses, values as in ROS 2 Humble).
#ifndef RCL__TYPES_H_
#define RCL__TYPES_H_

#include <stdint.h>

typedef int32_t rcl_ret_t;

#define RCL_RET_OK 0
#define RCL_RET_ERROR 1
#define RCL_RET_INVALID_ARGUMENT 11
#define RCL_RET_NOT_INIT 101
#define RCL_RET_NODE_INVALID 200

#endif  // RCL__TYPES_H_
