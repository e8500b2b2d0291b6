#include "installer/logging/uploader/async/runtime.h"

#include <algorithm>
#include <new>

namespace vantile::logging::async {
namespace {

thread_local Runtime* current_runtime = nullptr;

}  // namespace

std::expected<std::unique_ptr<Runtime>, std::error_code> Runtime::create() noexcept {
  try {
    std::unique_ptr<Runtime> runtime(new Runtime());
    if (auto started = runtime->blocking_pool_.start(); !started) return std::unexpected(started.error());
    return runtime;
  } catch (const std::bad_alloc&) {
    return std::unexpected(std::make_error_code(std::errc::not_enough_memory));
  } catch (const std::system_error& error) {
    return std::unexpected(error.code());
  }
}

Runtime::~Runtime() = default;

Runtime::CurrentScope::CurrentScope(Runtime* runtime) noexcept
    : previous_(std::exchange(current_runtime, runtime)) {}

Runtime::CurrentScope::~CurrentScope() { current_runtime = previous_; }

Runtime* Runtime::current() noexcept { return current_runtime; }

void Runtime::post(std::function<void()> callback) {
  // Notified under the lock, as in raise(): once it is released, the
  // runtime thread may run the callback and end everything, this runtime
  // included.
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(callback));
  posted_.notify_one();
}

void Runtime::withdraw(Signal& signal) noexcept {
  std::lock_guard lock(mutex_);
  if (!signal.raised_) return;
  signal.raised_ = false;
  Signal* previous = nullptr;
  for (Signal* current = first_raised_; current != &signal; current = current->next_) previous = current;
  (previous ? previous->next_ : first_raised_) = signal.next_;
  if (last_raised_ == &signal) last_raised_ = previous;
}

void Runtime::run_raised_signals() {
  // Only those raised so far: a signal that raises itself again runs in the
  // next round, after the timers had their turn.
  std::size_t due = 0;
  {
    std::lock_guard lock(mutex_);
    for (const Signal* signal = first_raised_; signal; signal = signal->next_) ++due;
  }
  for (; due > 0; --due) {
    Signal* signal = nullptr;
    {
      // One at a time: running one may withdraw another.
      std::lock_guard lock(mutex_);
      signal = first_raised_;
      if (!signal) return;
      first_raised_ = signal->next_;
      if (!first_raised_) last_raised_ = nullptr;
      signal->raised_ = false;
    }
    signal->on_signal();
  }
}

Runtime::TimerId Runtime::start_timer(Clock::time_point deadline, std::function<void()> callback) {
  const TimerId id = next_timer_++;
  timers_.emplace(id, Timer{deadline, std::move(callback)});
  return id;
}

void Runtime::cancel_timer(TimerId id) noexcept { timers_.erase(id); }

void Runtime::run_blocking(std::function<void()> work) { blocking_pool_.submit(std::move(work)); }

bool Runtime::fire_due_timers() {
  bool fired = false;
  const Clock::time_point now = Clock::now();
  for (auto it = timers_.begin(); it != timers_.end();) {
    if (it->second.deadline <= now) {
      std::function<void()> callback = std::move(it->second.callback);
      it = timers_.erase(it);
      callback();  // may start or cancel other timers: iterate afresh
      fired = true;
      it = timers_.begin();
    } else {
      ++it;
    }
  }
  return fired;
}

void Runtime::run_until(const std::function<bool()>& finished) {
  std::vector<std::function<void()>> batch;
  while (!finished()) {
    {
      std::unique_lock lock(mutex_);
      if (queue_.empty() && !first_raised_) {
        // Nothing posted: sleep until something is, or until the nearest
        // timer is due.
        auto nearest = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
          return a.second.deadline < b.second.deadline;
        });
        // A far deadline is waited for in steps, so no clock arithmetic can
        // overflow.
        const Clock::time_point step = Clock::now() + std::chrono::hours(1);
        const Clock::time_point until =
            nearest == timers_.end() ? step : std::min(step, nearest->second.deadline);
        posted_.wait_until(lock, until, [this] { return !queue_.empty() || first_raised_; });
      }
      batch.swap(queue_);
    }
    for (std::function<void()>& callback : batch) callback();
    batch.clear();
    run_raised_signals();
    fire_due_timers();
  }
}

}  // namespace vantile::logging::async
