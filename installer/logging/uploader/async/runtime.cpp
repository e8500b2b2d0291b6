#include "installer/logging/uploader/async/runtime.h"

#include <algorithm>

namespace vantile::logging::async {
namespace {

thread_local Runtime* current_runtime = nullptr;

}  // namespace

std::expected<std::unique_ptr<Runtime>, std::error_code> Runtime::create() {
  std::unique_ptr<Runtime> runtime(new Runtime());
  if (auto started = runtime->blocking_pool_.start(); !started)
    return std::unexpected(started.error());
  return runtime;
}

Runtime::~Runtime() = default;

Runtime::CurrentScope::CurrentScope(Runtime* runtime) noexcept
    : previous_(std::exchange(current_runtime, runtime)) {}

Runtime::CurrentScope::~CurrentScope() { current_runtime = previous_; }

Runtime* Runtime::current() noexcept { return current_runtime; }

void Runtime::post(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(callback));
  }
  posted_.notify_one();
}

Runtime::TimerId Runtime::start_timer(Clock::time_point deadline, std::function<void()> callback) {
  const TimerId id = next_timer_++;
  timers_.emplace(id, Timer{deadline, std::move(callback)});
  return id;
}

void Runtime::cancel_timer(TimerId id) { timers_.erase(id); }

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
  std::deque<std::function<void()>> batch;
  while (!finished()) {
    {
      std::unique_lock lock(mutex_);
      if (queue_.empty()) {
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
        posted_.wait_until(lock, until, [this] { return !queue_.empty(); });
      }
      batch.swap(queue_);
    }
    for (std::function<void()>& callback : batch) callback();
    batch.clear();
    fire_due_timers();
  }
}

}  // namespace vantile::logging::async
