#pragma once

// A few threads of the library that run queued tasks. With one thread the
// tasks run in the order they were posted, which is what keeps a client's
// callbacks in order.
//
// An idle thread spins for a short while before it sleeps: waking a sleeping
// thread on another processor costs tens of microseconds on some machines,
// more than a whole call through the channel.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vantile_wirl {

class Dispatcher : public std::enable_shared_from_this<Dispatcher> {
 public:
  using Task = std::move_only_function<void()>;

  // Starts `thread_count` threads named `name` (at most 15 characters).
  static std::shared_ptr<Dispatcher> start(const std::string& name, int thread_count);

  // True on any thread of any dispatcher.
  static bool on_library_thread();

  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;
  ~Dispatcher();

  // A task is run, and destroyed, on one of the threads with no lock held. A
  // task posted after stop() is a caller's fault and is dropped.
  void post(Task task);

  // No more tasks are taken; the threads run what is queued, then end on
  // their own. Does not wait.
  void stop();

  // stop(), then waits for the threads to end, unless the caller is one of
  // them (then they end on their own).
  void stop_and_join();

 private:
  Dispatcher() = default;
  void run();
  void spin_for_work() const;
  bool on_own_thread() const;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stopping_ = false;
  int sleepers_ = 0;
  // Mirrors of tasks_.size() and stopping_ that spinning threads read.
  std::atomic<size_t> queued_{0};
  std::atomic<bool> stopping_seen_{false};
  std::vector<std::thread> threads_;
};

}  // namespace vantile_wirl
