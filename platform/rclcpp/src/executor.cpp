/*
 * Executor core: nodes and callback groups are tracked through weak pointers, and ready work is
 * pulled from the groups in turn under mutex_. Each spin variant holds the spinning flag through
 * SpinGuard and loops over get_next_work and execute_work. get_next_work waits on the process-wide
 * Notifier. Adding or removing with notify, cancel, and the release of a mutually exclusive group
 * all signal that Notifier. A mutually exclusive group is closed when its work is taken and
 * reopened when the work finishes.
 */
#include "rclcpp/executor.hpp"

#include <string>
#include <thread>

#include "rclcpp/detail/context_check.hpp"
#include "rclcpp/detail/notifier.hpp"

namespace rclcpp
{

std::string to_string(const FutureReturnCode & future_return_code)
{
  switch (future_return_code) {
    case FutureReturnCode::SUCCESS:
      return "SUCCESS (0)";
    case FutureReturnCode::INTERRUPTED:
      return "INTERRUPTED (1)";
    case FutureReturnCode::TIMEOUT:
      return "TIMEOUT (2)";
  }
  // Reached only for a value outside the three enumerators, such as one produced by static_cast.
  return "UNKNOWN";
}

Executor::SpinGuard::SpinGuard(std::atomic_bool & flag, const char * error) : flag_(flag)
{
  // exchange checks and sets the flag in one atomic step, so two threads cannot both start
  // spinning on one executor.
  if (flag_.exchange(true)) {
    throw std::runtime_error(error);
  }
}

// Clearing the flag in the destructor also covers a callback that throws out of the spin loop.
Executor::SpinGuard::~SpinGuard() { flag_.store(false); }

Executor::Executor(const rclcpp::ExecutorOptions & options)
: spinning(false), context_(options.context)
{
  // Humble makes its interrupt and shutdown guard conditions first, then its wait set ("Failed
  // to create wait set in Executor constructor" when the context shuts down in between).
  detail::throw_unless_valid(*context_, "failed to create guard condition");
}

Executor::~Executor()
{
  // Clears the association flags of every group and node that is still alive, so they can later be
  // added to another executor.
  std::lock_guard<std::mutex> lock(mutex_);
  for (const auto & entry : weak_groups_) {
    if (auto group = entry.group.lock()) {
      group->get_associated_with_executor_atomic().store(false);
    }
  }
  for (const auto & weak : weak_nodes_) {
    if (auto node = weak.lock()) {
      node->get_associated_with_executor_atomic().store(false);
    }
  }
}

void Executor::add_callback_group(
  rclcpp::CallbackGroup::SharedPtr group_ptr,
  rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify)
{
  // The atomic exchange claims the group, so a group belongs to at most one executor at a time; a
  // second add throws and leaves the flag set.
  if (group_ptr->get_associated_with_executor_atomic().exchange(true)) {
    throw std::runtime_error("Callback group has already been added to an executor.");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    weak_groups_.push_back({group_ptr, node_ptr});
  }
  if (notify) {
    detail::Notifier::instance().notify();
  }
}

void Executor::remove_callback_group(rclcpp::CallbackGroup::SharedPtr group_ptr, bool notify)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(weak_groups_.begin(), weak_groups_.end(), [&](const GroupEntry & e) {
      return e.group.lock() == group_ptr;
    });
    if (it == weak_groups_.end()) {
      throw std::runtime_error("Callback group needs to be associated with this executor.");
    }
    weak_groups_.erase(it);
    group_ptr->get_associated_with_executor_atomic().store(false);
  }
  if (notify) {
    detail::Notifier::instance().notify();
  }
}

void Executor::add_node(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify)
{
  if (node_ptr->get_associated_with_executor_atomic().exchange(true)) {
    throw std::runtime_error(
      std::string("Node '") + node_ptr->get_fully_qualified_name() +
      "' has already been added to an executor.");
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    weak_nodes_.push_back(node_ptr);
    // Immediately picks up those of the node's groups that are set to be added automatically and
    // are not already held by an executor.
    collect_groups();
  }
  if (notify) {
    detail::Notifier::instance().notify();
  }
}

void Executor::add_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify)
{
  add_node(node_ptr->get_node_base_interface(), notify);
}

void Executor::remove_node(
  rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node_ptr, bool notify)
{
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(
      weak_nodes_.begin(), weak_nodes_.end(),
      [&](const rclcpp::node_interfaces::NodeBaseInterface::WeakPtr & weak) {
        return weak.lock() == node_ptr;
      });
    if (it == weak_nodes_.end()) {
      throw std::runtime_error(
        std::string("Node '") + node_ptr->get_fully_qualified_name() +
        "' needs to be associated with this executor.");
    }
    weak_nodes_.erase(it);
    // Drops every group entry recorded with this node, including groups added through
    // add_callback_group for it, and clears their flags.
    weak_groups_.erase(
      std::remove_if(
        weak_groups_.begin(), weak_groups_.end(),
        [&](const GroupEntry & e) {
          if (e.node.lock() != node_ptr) {
            return false;
          }
          if (auto group = e.group.lock()) {
            group->get_associated_with_executor_atomic().store(false);
          }
          return true;
        }),
      weak_groups_.end());
    node_ptr->get_associated_with_executor_atomic().store(false);
  }
  if (notify) {
    detail::Notifier::instance().notify();
  }
}

void Executor::remove_node(std::shared_ptr<rclcpp::Node> node_ptr, bool notify)
{
  remove_node(node_ptr->get_node_base_interface(), notify);
}

void Executor::spin_node_some(rclcpp::node_interfaces::NodeBaseInterface::SharedPtr node)
{
  add_node(node, false);
  // The node is removed on both the normal and the exception path, so it can be added again
  // afterwards.
  try {
    spin_some();
  } catch (...) {
    remove_node(node, false);
    throw;
  }
  remove_node(node, false);
}

void Executor::spin_node_some(std::shared_ptr<rclcpp::Node> node)
{
  spin_node_some(node->get_node_base_interface());
}

void Executor::spin_some(std::chrono::nanoseconds max_duration)
{
  SpinGuard guard(spinning, "spin_some() called while already spinning");
  const auto start = std::chrono::steady_clock::now();
  // A max_duration of zero or less means no time limit.
  const auto limit_passed = [&] {
    return max_duration > std::chrono::nanoseconds::zero() &&
           std::chrono::steady_clock::now() - start >= max_duration;
  };
  // Only the work that was ready at the start: a busy publisher cannot keep this call alive.
  for (size_t budget = ready_count(); budget > 0 && !limit_passed(); --budget) {
    Work work;
    // A deadline of time_point::min() makes get_next_work return false at once instead of waiting
    // when nothing can be taken.
    if (!get_next_work(work, std::chrono::steady_clock::time_point::min())) {
      break;
    }
    execute_work(work);
  }
}

void Executor::spin_all(std::chrono::nanoseconds max_duration)
{
  if (max_duration < std::chrono::nanoseconds::zero()) {
    throw std::invalid_argument("max_duration must be greater than or equal to 0");
  }
  SpinGuard guard(spinning, "spin_all() called while already spinning");
  const auto start = std::chrono::steady_clock::now();
  // Zero means no limit here. The loop otherwise ends only when nothing can be taken, the context
  // shuts down or cancel is called.
  while (max_duration == std::chrono::nanoseconds::zero() ||
         std::chrono::steady_clock::now() - start < max_duration) {
    Work work;
    if (!get_next_work(work, std::chrono::steady_clock::time_point::min())) {
      break;
    }
    execute_work(work);
  }
}

void Executor::spin_once(std::chrono::nanoseconds timeout)
{
  SpinGuard guard(spinning, "spin_once() called while already spinning");
  spin_once_impl(timeout);
}

void Executor::spin_once_impl(std::chrono::nanoseconds timeout)
{
  Work work;
  // The relative timeout becomes an absolute deadline, and at most one item runs.
  if (get_next_work(work, detail::deadline_after(timeout))) {
    execute_work(work);
  }
}

void Executor::cancel()
{
  // Clearing spinning stops the loops, while the interrupt flag and the notify end a wait that is
  // already under way.
  spinning.store(false);
  interrupt_triggered_.store(true);
  detail::Notifier::instance().notify();
}

bool Executor::is_spinning() { return spinning.load(); }

void Executor::collect_groups()
{
  // Nodes and groups that have expired are pruned on each call, before any new groups are
  // collected.
  weak_nodes_.erase(
    std::remove_if(
      weak_nodes_.begin(), weak_nodes_.end(),
      [](const rclcpp::node_interfaces::NodeBaseInterface::WeakPtr & weak) {
        return weak.expired();
      }),
    weak_nodes_.end());
  weak_groups_.erase(
    std::remove_if(
      weak_groups_.begin(), weak_groups_.end(),
      [](const GroupEntry & e) { return e.group.expired(); }),
    weak_groups_.end());
  for (const auto & weak : weak_nodes_) {
    auto node = weak.lock();
    node->for_each_callback_group([&](rclcpp::CallbackGroup::SharedPtr group) {
      // exchange claims each group atomically, so a group already held by this or another executor
      // is skipped and is never listed twice.
      if (
        group->automatically_add_to_executor_with_node() &&
        !group->get_associated_with_executor_atomic().exchange(true)) {
        weak_groups_.push_back({group, node});
      }
    });
  }
}

size_t Executor::ready_count()
{
  std::lock_guard<std::mutex> lock(mutex_);
  collect_groups();
  size_t count = 0;
  for (const auto & entry : weak_groups_) {
    if (auto group = entry.group.lock()) {
      count += group->ready_count();
    }
  }
  return count;
}

bool Executor::take_ready_work(Work & work, std::chrono::steady_clock::time_point & earliest)
{
  std::lock_guard<std::mutex> lock(mutex_);
  collect_groups();
  // Round-robin: the search starts just after the group that last gave work. For example, with 3
  // groups and group_cursor_ at 2, the order is 2, 0, 1. With no groups the loop does not run, so
  // the modulo never divides by zero.
  const size_t count = weak_groups_.size();
  for (size_t i = 0; i < count; ++i) {
    const size_t index = (group_cursor_ + i) % count;
    auto group = weak_groups_[index].group.lock();
    if (!group || !group->can_be_taken_from().load()) {
      continue;
    }
    if (auto call = group->take_work()) {
      if (group->type() == rclcpp::CallbackGroupType::MutuallyExclusive) {
        // The group is closed before mutex_ is released, so no other thread can take a second item
        // from it until execute_work reopens it.
        group->can_be_taken_from().store(false);
      }
      work.call = std::move(call);
      work.group = std::move(group);
      group_cursor_ = index + 1;
      return true;
    }
    // Only groups that gave no work reach this line; their next deadline, such as a timer's next
    // call, bounds the wait below.
    earliest = std::min(earliest, group->next_deadline());
  }
  return false;
}

bool Executor::get_next_work(Work & work, std::chrono::steady_clock::time_point deadline)
{
  detail::Notifier & notifier = detail::Notifier::instance();
  while (true) {
    // The generation is read before the search, so a notify that arrives during the search is not
    // missed by the wait that follows.
    const uint64_t seen = notifier.generation();
    if (!spinning.load() || !context_->is_valid()) {
      return false;
    }
    auto earliest = std::chrono::steady_clock::time_point::max();
    if (take_ready_work(work, earliest)) {
      return true;
    }
    // A pending interrupt ends this wait at once, as on Humble; the work was just looked for.
    if (interrupt_triggered_.exchange(false)) {
      return false;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      return false;
    }
    // Sleeps until a notify, the nearest group deadline or the caller's deadline, whichever comes
    // first.
    notifier.wait_until(seen, std::min(earliest, deadline));
    // A wait that the interrupt ended: the work is looked for once more only while spinning.
    if (interrupt_triggered_.exchange(false)) {
      auto unused = std::chrono::steady_clock::time_point::max();
      // After cancel, spinning is false, so this returns false without looking for work.
      return spinning.load() && take_ready_work(work, unused);
    }
  }
}

void Executor::execute_work(Work & work)
{
  struct Release
  {
    rclcpp::CallbackGroup::SharedPtr group;
    ~Release()
    {
      // Only mutually exclusive groups were closed in take_ready_work. Reopening one notifies, so
      // a thread waiting for that group wakes. The destructor runs even when the callback throws.
      if (group->type() == rclcpp::CallbackGroupType::MutuallyExclusive) {
        group->can_be_taken_from().store(true);
        detail::Notifier::instance().notify();
      }
    }
  } release{work.group};
  work.call();
}

void Executor::run_until_stopped(std::chrono::nanoseconds wait_timeout, bool yield_before_execute)
{
  // Runs until the context shuts down or cancel clears spinning; a wait that ends without work
  // simply tries again.
  while (rclcpp::ok(context_) && spinning.load()) {
    Work work;
    if (!get_next_work(work, detail::deadline_after(wait_timeout))) {
      continue;
    }
    if (yield_before_execute) {
      // The optional yield lets other threads run before each callback.
      std::this_thread::yield();
    }
    execute_work(work);
  }
}

}  // namespace rclcpp
