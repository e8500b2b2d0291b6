#pragma once

// A single-threaded asynchronous runtime: the thread that calls block_on runs
// every coroutine of the task it is given, and the callbacks other threads
// post, one at a time; timers fire on it too. Blocking work goes to the
// runtime's BlockingPool and its completion is posted back.
//
// Each operation that needs a runtime builds its own and drops it before
// returning, so runtimes share no threads, timers or connections.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

#include "installer/logging/uploader/async/blocking_pool.h"
#include "installer/logging/uploader/async/task.h"

namespace vantile::logging::async {

class Runtime {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = std::uint64_t;

  // Fails when the blocking pool cannot start its first thread.
  static std::expected<std::unique_ptr<Runtime>, std::error_code> create();

  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;
  ~Runtime();

  // Runs the task on the calling thread until it has completed, serving
  // posted callbacks and timers meanwhile; returns its result or rethrows its
  // exception. Not re-entrant: one block_on per thread at a time.
  template <class T>
  T block_on(Task<T> task) {
    const CurrentScope scope(this);
    task.start();
    run_until([&task] { return task.done(); });
    return task.take_result();
  }

  // Any thread: queues the callback to run on the runtime thread, in the
  // order of posting.
  void post(std::function<void()> callback);

  // Runtime thread only: the callback runs on the runtime thread at or after
  // the deadline, unless the timer was cancelled first.
  TimerId start_timer(Clock::time_point deadline, std::function<void()> callback);
  void cancel_timer(TimerId id);

  // Any thread: runs the work on the blocking pool. The work must not throw.
  void run_blocking(std::function<void()> work);

  // The runtime whose block_on runs on this thread, or null.
  static Runtime* current() noexcept;

 private:
  class CurrentScope {
   public:
    explicit CurrentScope(Runtime* runtime) noexcept;
    ~CurrentScope();
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

   private:
    Runtime* previous_;
  };

  struct Timer {
    Clock::time_point deadline;
    std::function<void()> callback;
  };

  Runtime() = default;
  void run_until(const std::function<bool()>& finished);
  bool fire_due_timers();

  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  std::map<TimerId, Timer> timers_;  // runtime thread only
  TimerId next_timer_ = 1;
  BlockingPool blocking_pool_;
};

}  // namespace vantile::logging::async
