/*
 * Periodic timer on the steady clock: next_call_ marks the next deadline, and each take_work that
 * finds it due advances the deadline and returns a closure that runs the callback. One mutex
 * guards all the state. cancel() suspends firing, and reset() resumes it with a fresh period from
 * now and wakes waiting executors.
 */
#include "rclcpp/timer.hpp"

#include <stdexcept>

#include "rclcpp/detail/context_check.hpp"
#include "rclcpp/detail/notifier.hpp"

namespace rclcpp
{

TimerBase::TimerBase(std::chrono::nanoseconds period, Context::SharedPtr context)
: period_(period)
, context_(std::move(context))
, next_call_(std::chrono::steady_clock::now() + period)
{
  // A negative period is rejected before the context is checked; a zero period is allowed.
  if (period < std::chrono::nanoseconds::zero()) {
    throw std::invalid_argument("timer period must not be negative");
  }
  detail::throw_unless_valid(*context_, "Couldn't initialize rcl timer handle");
}

void TimerBase::cancel()
{
  std::lock_guard<std::mutex> lock(mutex_);
  canceled_ = true;
}

bool TimerBase::is_canceled()
{
  std::lock_guard<std::mutex> lock(mutex_);
  return canceled_;
}

void TimerBase::reset()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    canceled_ = false;
    next_call_ = std::chrono::steady_clock::now() + period_;
  }
  detail::Notifier::instance().notify();
}

bool TimerBase::is_ready()
{
  std::lock_guard<std::mutex> lock(mutex_);
  return !canceled_ && std::chrono::steady_clock::now() >= next_call_;
}

std::chrono::nanoseconds TimerBase::time_until_trigger()
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (canceled_) {
    // The maximum duration stands for "never" while the timer is canceled. Otherwise the result
    // turns negative once the deadline has passed.
    return std::chrono::nanoseconds::max();
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
    next_call_ - std::chrono::steady_clock::now());
}

std::function<void()> TimerBase::take_work()
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto now = std::chrono::steady_clock::now();
    // Nothing fires while canceled, before the deadline, or once the context has become invalid.
    if (canceled_ || now < next_call_ || !context_->is_valid()) {
      return {};
    }
    // Advancing from the old deadline keeps a steady cadence, but after missed periods the timer
    // fires once and restarts from now. With a 100 ms period and a deadline at 1000 ms, a take at
    // 1050 sets 1100, while a take at 1350 sets 1450 instead of firing for 1100, 1200 and 1300.
    next_call_ += period_;
    if (next_call_ <= now) {
      next_call_ = now + period_;
    }
  }
  auto self = shared_from_this();
  return [self]() { self->execute_callback(); };
}

std::chrono::steady_clock::time_point TimerBase::next_deadline() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return canceled_ ? std::chrono::steady_clock::time_point::max() : next_call_;
}

size_t TimerBase::ready_count() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return (!canceled_ && std::chrono::steady_clock::now() >= next_call_) ? 1 : 0;
}

}  // namespace rclcpp
