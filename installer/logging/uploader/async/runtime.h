#pragma once

// A single-threaded asynchronous runtime: the thread that calls block_on runs
// every coroutine of the task it is given, and the callbacks other threads
// post, one at a time; timers fire on it too. Blocking work goes to the
// runtime's BlockingPool and its completion is posted back.
//
// Each operation that needs a runtime builds its own and drops it before
// returning, so runtimes share no threads, timers or connections.
//
// Once a task runs, the runtime itself allocates only in post(),
// start_timer() and run_blocking(), which throw std::bad_alloc to their
// caller when memory runs out; a Signal reaches the runtime thread without
// allocating at all.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <vector>

#include "installer/logging/uploader/async/blocking_pool.h"
#include "installer/logging/uploader/async/task.h"

namespace vantile::logging::async {

class Runtime {
 public:
  using Clock = std::chrono::steady_clock;
  using TimerId = std::uint64_t;

  // A callback whose storage its owner provides, for threads that must not
  // fail to reach the runtime thread (a system callback that may not throw,
  // a pool thread with nobody to report to): raising it allocates nothing.
  // Raised again before it has run, it runs once. Its owner withdraws it
  // before the storage goes.
  class Signal {
   public:
    Signal() = default;
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;

   protected:
    ~Signal() = default;

   private:
    friend class Runtime;
    // Runtime thread. The signal is no longer raised when this runs, so it
    // may be raised again, or destroyed, from inside.
    virtual void on_signal() noexcept = 0;

    Signal* next_ = nullptr;  // the runtime's list of raised signals
    bool raised_ = false;
  };

  // Fails when the blocking pool cannot start its first thread, or when
  // memory runs out (std::errc::not_enough_memory).
  static std::expected<std::unique_ptr<Runtime>, std::error_code> create() noexcept;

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

  // Any thread: `record` runs under the runtime's lock and must not throw;
  // then the signal is raised. Whatever `record` writes for the runtime
  // thread is read back there through locked().
  template <class Record>
  void raise(Signal& signal, Record&& record) noexcept {
    // Notified under the lock: once it is released, the runtime thread may
    // run the signal and end everything, this runtime included.
    std::lock_guard lock(mutex_);
    record();
    if (signal.raised_) return;
    signal.raised_ = true;
    signal.next_ = nullptr;
    (last_raised_ ? last_raised_->next_ : first_raised_) = &signal;
    last_raised_ = &signal;
    posted_.notify_one();
  }
  void raise(Signal& signal) noexcept { raise(signal, [] {}); }
  // Any thread: runs `read` under the runtime's lock; it must not throw.
  template <class Read>
  void locked(Read&& read) noexcept {
    std::lock_guard lock(mutex_);
    read();
  }
  // Any thread: a raised signal will not run unless raised again.
  void withdraw(Signal& signal) noexcept;

  // Runtime thread only: the callback runs on the runtime thread at or after
  // the deadline, unless the timer was cancelled first.
  TimerId start_timer(Clock::time_point deadline, std::function<void()> callback);
  void cancel_timer(TimerId id) noexcept;

  // Any thread: runs the work on the blocking pool. The work must not throw.
  // Throws std::bad_alloc, with nothing queued, when it cannot be queued.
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
  void run_raised_signals();
  bool fire_due_timers();

  std::mutex mutex_;
  std::condition_variable posted_;
  // A vector, not a deque: making an empty one and swapping it allocate
  // nothing, so the loop that runs a task never fails for want of memory.
  std::vector<std::function<void()>> queue_;
  Signal* first_raised_ = nullptr;  // under mutex_, in the order raised
  Signal* last_raised_ = nullptr;
  std::map<TimerId, Timer> timers_;  // runtime thread only
  TimerId next_timer_ = 1;
  BlockingPool blocking_pool_;
};

}  // namespace vantile::logging::async
