// Small helpers shared by the rclcpp tests.
#ifndef RCLCPP__TEST__TEST_HELPERS_HPP_
#define RCLCPP__TEST__TEST_HELPERS_HPP_

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "rclcpp/rclcpp.hpp"
#include "std_msgs/msg/header.hpp"

namespace test_helpers
{

using Msg = std_msgs::msg::Header;

// The calling thread's id, as /proc names it.
inline pid_t this_thread_id() { return static_cast<pid_t>(syscall(SYS_gettid)); }

// The state letter of a thread of this process in /proc ('S': sleeping in a wait).
inline char thread_state(pid_t tid)
{
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const auto name_end = line.rfind(')');
  return name_end == std::string::npos || name_end + 2 >= line.size() ? '?' : line[name_end + 2];
}

// Polls `ready` every millisecond until it holds or `bound` passes; returns its last value.
// For states that nothing announces, such as a thread asleep in a wait: the bound only ends a
// hang.
template <typename Predicate>
bool poll_until(Predicate ready, std::chrono::steady_clock::duration bound)
{
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!ready() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return ready();
}

inline Msg make_msg(const std::string & text)
{
  Msg msg;
  msg.frame_id = text;
  return msg;
}

// Collects what callbacks deliver and lets a test wait, bounded, for a count.
class Inbox
{
public:
  void add(const std::string & text)
  {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      items_.push_back(text);
    }
    cv_.notify_all();
  }

  bool wait_for_count(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
  {
    std::unique_lock<std::mutex> lock(mutex_);
    return cv_.wait_for(lock, timeout, [&] { return items_.size() >= count; });
  }

  std::vector<std::string> items()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    return items_;
  }

private:
  std::mutex mutex_;
  std::condition_variable cv_;
  std::vector<std::string> items_;
};

// Spins an executor on its own thread for the lifetime of the object.
class SpinThread
{
public:
  explicit SpinThread(rclcpp::Executor & executor)
  : executor_(executor), thread_([this] { executor_.spin(); })
  {
  }
  ~SpinThread()
  {
    executor_.cancel();
    thread_.join();
  }

private:
  rclcpp::Executor & executor_;
  std::thread thread_;
};

}  // namespace test_helpers

#endif  // RCLCPP__TEST__TEST_HELPERS_HPP_
