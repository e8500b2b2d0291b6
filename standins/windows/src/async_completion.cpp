/*
 * Completes asynchronous operations either on the caller's thread inside start_completion or on
 * one worker thread, which finishes queued operations in the order they were posted, each once its
 * due time has passed. The completion mode and delay are read from the world under its mutex at
 * every start, so a test can switch them between calls. wait_for_completions blocks until the
 * queue is empty and no completion is running, handler included.
 */
#include "async_completion.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "world.h"

namespace windows_standin {

namespace {

using Clock = std::chrono::steady_clock;

// A queued completion: when it may run, the operation state it finishes, and the status and
// HRESULT handed to complete.
struct PendingCompletion {
  Clock::time_point due;
  std::shared_ptr<AsyncState> state;
  winrt::Windows::Foundation::AsyncStatus status;
  HRESULT error;
};

// One thread completes every operation in the order they were started, as a
// thread pool of the system would call the handlers: never the thread that
// waits.
class CompletionThread {
 public:
  // The worker starts when the first completion is posted, because the object is a function-local
  // static.
  CompletionThread() : thread_([this] { run(); }) {}
  // Stopping does not discard work: run keeps draining queued items and returns only once the
  // queue is empty.
  ~CompletionThread() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  void post(PendingCompletion completion) {
    {
      std::lock_guard lock(mutex_);
      queue_.push_back(std::move(completion));
    }
    changed_.notify_all();
  }

  void wait_until_idle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
  }

 private:
  void run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // Only the front item's due time is checked, so a short delay posted after a long one still
      // waits; fronts due at 50 ms and then 10 ms both complete at 50 ms, in that order.
      changed_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      if (queue_.empty()) return;
      const Clock::time_point due = queue_.front().due;
      if (Clock::now() < due) {
        changed_.wait_until(lock, due);
        continue;
      }
      PendingCompletion completion = std::move(queue_.front());
      queue_.pop_front();
      busy_ = true;
      // The mutex is released while the handler runs, so a handler can post further completions
      // without deadlocking on it.
      lock.unlock();
      completion.state->complete(completion.status, completion.error);
      completion.state.reset();  // the last reference may hold the handler's event
      lock.lock();
      // Clearing busy_ and notifying wakes wait_until_idle, which needs both an empty queue and no
      // running completion.
      busy_ = false;
      changed_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<PendingCompletion> queue_;
  bool busy_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

CompletionThread& completion_thread() {
  static CompletionThread thread;
  return thread;
}

}  // namespace

void start_completion(std::shared_ptr<AsyncState> state,
                      winrt::Windows::Foundation::AsyncStatus status, HRESULT error) {
  CompletionMode mode;
  std::uint32_t delay_ms;
  {
    std::lock_guard lock(world_mutex());
    mode = world().completion_mode;
    delay_ms = world().completion_delay_ms;
  }
  // Here the operation is already complete when the starting call returns it, so a Completed
  // handler set afterwards runs at once on the thread that sets it.
  if (mode == CompletionMode::before_return) {
    state->complete(status, error);
    return;
  }
  completion_thread().post(
      {Clock::now() + std::chrono::milliseconds(delay_ms), std::move(state), status, error});
}

void wait_for_completions() { completion_thread().wait_until_idle(); }

}  // namespace windows_standin
