// Smart-pointer aliases and copy-control helpers shared by the rclcpp classes.
#ifndef RCLCPP__MACROS_HPP_
#define RCLCPP__MACROS_HPP_

#include <memory>
#include <utility>

// Place inside the class body. It deletes the copy constructor and copy assignment, and because a
// copy constructor is then user-declared, no move operations are declared implicitly either.
#define RCLCPP_DISABLE_COPY(...)             \
  __VA_ARGS__(const __VA_ARGS__ &) = delete; \
  __VA_ARGS__ & operator=(const __VA_ARGS__ &) = delete;

// Gives the class its SharedPtr, ConstSharedPtr, WeakPtr, ConstWeakPtr and UniquePtr aliases. This
// has no factories, so it also suits abstract bases such as NodeBaseInterface.
#define RCLCPP_SMART_PTR_ALIASES_ONLY(...)                   \
  using SharedPtr = std::shared_ptr<__VA_ARGS__>;            \
  using ConstSharedPtr = std::shared_ptr<const __VA_ARGS__>; \
  using WeakPtr = std::weak_ptr<__VA_ARGS__>;                \
  using ConstWeakPtr = std::weak_ptr<const __VA_ARGS__>;     \
  using UniquePtr = std::unique_ptr<__VA_ARGS__>;

// Adds static make_shared and make_unique factories that forward their arguments to a constructor
// of the class. make_unique wraps a plain new expression in a unique_ptr.
#define RCLCPP_SMART_PTR_DEFINITIONS(...)                                              \
  RCLCPP_SMART_PTR_ALIASES_ONLY(__VA_ARGS__)                                           \
  template <typename... Args>                                                          \
  static std::shared_ptr<__VA_ARGS__> make_shared(Args &&... args)                     \
  {                                                                                    \
    return std::make_shared<__VA_ARGS__>(std::forward<Args>(args)...);                 \
  }                                                                                    \
  template <typename... Args>                                                          \
  static std::unique_ptr<__VA_ARGS__> make_unique(Args &&... args)                     \
  {                                                                                    \
    return std::unique_ptr<__VA_ARGS__>(new __VA_ARGS__(std::forward<Args>(args)...)); \
  }

// Despite its name, this expands to the aliases only: it adds no factories and does not delete
// copying itself.
#define RCLCPP_SMART_PTR_DEFINITIONS_NOT_COPYABLE(...) RCLCPP_SMART_PTR_ALIASES_ONLY(__VA_ARGS__)

#endif  // RCLCPP__MACROS_HPP_
