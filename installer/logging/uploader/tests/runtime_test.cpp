/*
 * Tests the async Runtime, when_all and spawn_blocking. Each test makes a runtime, drives a Task
 * to its end with block_on on the test thread, and checks the result, a thrown exception, the
 * elapsed time or the thread that ran the code. Helper awaiters suspend through the runtime's
 * timers or post, or they raise and withdraw Signal objects. These helpers cover hand-offs from
 * other threads, run order and cancellation. Timing checks have upper bounds between the
 * side-by-side time and the one-after-the-other time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "installer/logging/uploader/async/runtime.h"
#include "installer/logging/uploader/async/spawn_blocking.h"
#include "installer/logging/uploader/async/when_all.h"

namespace vantile::logging::async {
namespace {

using namespace std::chrono_literals;

// Runtime::create yields an expected-like value, and a failure is reported through EXPECT_TRUE
// before the value is moved out.
std::unique_ptr<Runtime> make_runtime() {
  auto runtime = Runtime::create();
  EXPECT_TRUE(runtime.has_value());
  return std::move(*runtime);
}

// Suspends the calling coroutine for the duration, on the current runtime.
auto sleep_for(std::chrono::milliseconds duration) {
  // Never ready, so the coroutine always suspends. A timer on Runtime::current() resumes it from
  // the runtime's timer dispatch, which means the awaiter only works inside block_on.
  struct Awaiter {
    std::chrono::milliseconds duration;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) const {
      Runtime::current()->start_timer(Runtime::Clock::now() + duration, [self] { self.resume(); });
    }
    void await_resume() const noexcept {}
  };
  return Awaiter{duration};
}

Task<int> answer() { co_return 42; }
// Awaits the nested task, so the result is 2 * 42 = 84.
Task<int> doubled() { co_return 2 * co_await answer(); }
// The throw comes after a suspension, so the exception leaves a resumed coroutine rather than its
// first synchronous run.
Task<void> fails() {
  co_await sleep_for(1ms);
  throw std::runtime_error("boom");
}

TEST(Runtime, RunsATaskToItsResult) {
  auto runtime = make_runtime();
  // current() is null both before and after block_on, so it is set only while block_on runs.
  EXPECT_EQ(Runtime::current(), nullptr);
  EXPECT_EQ(runtime->block_on(doubled()), 84);
  EXPECT_EQ(Runtime::current(), nullptr);
}

TEST(Runtime, RethrowsWhatATaskThrows) {
  auto runtime = make_runtime();
  EXPECT_THROW(runtime->block_on(fails()), std::runtime_error);
}

Task<void> record_after(std::chrono::milliseconds delay, int id, std::vector<int>& order) {
  co_await sleep_for(delay);
  order.push_back(id);
}

// The delays of 150, 50 and 100 ms finish as 2, 3, 1. The total is about 150 ms, while running
// them one after another would take 300 ms, above the 290 ms bound.
TEST(WhenAll, RunsTasksSideBySideAndEndsAfterTheLast) {
  auto runtime = make_runtime();
  std::vector<int> order;
  std::vector<Task<void>> tasks;
  tasks.push_back(record_after(150ms, 1, order));
  tasks.push_back(record_after(50ms, 2, order));
  tasks.push_back(record_after(100ms, 3, order));
  const auto started = Runtime::Clock::now();
  runtime->block_on(when_all(std::move(tasks)));
  const auto took = Runtime::Clock::now() - started;
  EXPECT_EQ(order, (std::vector<int>{2, 3, 1}));  // the order they finish
  EXPECT_GE(took, 150ms);
  EXPECT_LT(took, 290ms);  // side by side, not one after the other (300ms)
}

TEST(WhenAll, CompletesAtOnceWithNothingToRunOrTasksThatNeverSuspend) {
  auto runtime = make_runtime();
  // An empty list must complete with nothing to wait on. The 0 ms sleep below still goes through a
  // timer.
  runtime->block_on(when_all({}));
  std::vector<int> order;
  std::vector<Task<void>> tasks;
  tasks.push_back(record_after(0ms, 1, order));
  runtime->block_on(when_all(std::move(tasks)));
  EXPECT_EQ(order, std::vector<int>{1});
}

Task<void> throw_after(std::chrono::milliseconds delay) {
  co_await sleep_for(delay);
  throw std::runtime_error("late");
}

// The failing task ends after 1 ms, but block_on throws only after the 60 ms task has recorded 7.
TEST(WhenAll, WaitsForEveryTaskBeforePassingOnAnError) {
  auto runtime = make_runtime();
  std::vector<int> order;
  std::vector<Task<void>> tasks;
  tasks.push_back(throw_after(1ms));
  tasks.push_back(record_after(60ms, 7, order));
  EXPECT_THROW(runtime->block_on(when_all(std::move(tasks))), std::runtime_error);
  EXPECT_EQ(order, std::vector<int>{7});
}

// Records the worker's thread id and the id after resuming, so the test can compare them with the
// calling thread.
Task<std::pair<std::thread::id, std::thread::id>> blocking_round_trip() {
  const std::thread::id worker = co_await spawn_blocking([] { return std::this_thread::get_id(); });
  co_return std::pair{worker, std::this_thread::get_id()};
}

TEST(SpawnBlocking, RunsOffTheRuntimeThreadAndResumesOnIt) {
  auto runtime = make_runtime();
  const auto [worker, resumed_on] = runtime->block_on(blocking_round_trip());
  EXPECT_NE(worker, std::this_thread::get_id());
  EXPECT_EQ(resumed_on, std::this_thread::get_id());
}

Task<int> slow_blocking_sum(int count) {
  std::vector<Task<void>> tasks;
  std::atomic<int> total = 0;
  for (int i = 0; i < count; ++i) {
    // The sum comes in as a parameter, not a lambda capture, because parameters live in the
    // coroutine frame after the temporary lambda is gone. total lives in the outer frame until
    // when_all ends.
    tasks.push_back([](std::atomic<int>& sum) -> Task<void> {
      sum += co_await spawn_blocking([] {
        std::this_thread::sleep_for(100ms);
        return 1;
      });
    }(total));
  }
  co_await when_all(std::move(tasks));
  co_return total.load();
}

TEST(SpawnBlocking, RunsSeveralPiecesOfWorkAtOnce) {
  auto runtime = make_runtime();
  const auto started = Runtime::Clock::now();
  EXPECT_EQ(runtime->block_on(slow_blocking_sum(8)), 8);
  // Eight 100 ms sleeps finishing in under 500 ms means several of them ran at the same time.
  EXPECT_LT(Runtime::Clock::now() - started, 500ms);  // one after the other: 800ms
}

Task<std::vector<int>> collect_posts(std::thread::id& ran_on) {
  std::vector<int> seen;
  struct Wait {
    std::vector<int>& seen;
    std::thread::id& ran_on;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) {
      Runtime* runtime = Runtime::current();
      // A detached thread posts 100 pushes and then the resumption. Posts run in order, so all 100
      // pushes are done when the coroutine resumes. The awaiter lives in the suspended frame until
      // that last post, so `this` stays valid.
      std::thread([runtime, self, this] {
        for (int i = 0; i < 100; ++i) runtime->post([this, i] { seen.push_back(i); });
        runtime->post([this, self] {
          ran_on = std::this_thread::get_id();
          self.resume();
        });
      }).detach();
    }
    void await_resume() const noexcept {}
  };
  co_await Wait{seen, ran_on};
  co_return seen;
}

TEST(Runtime, RunsPostsFromOtherThreadsInOrderOnItsThread) {
  auto runtime = make_runtime();
  std::thread::id ran_on;
  const std::vector<int> seen = runtime->block_on(collect_posts(ran_on));
  ASSERT_EQ(seen.size(), 100u);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(seen[i], i);
  EXPECT_EQ(ran_on, std::this_thread::get_id());
}

// Counts what other threads recorded for it.
class Tally final : public Runtime::Signal {
 public:
  // Only raise callbacks change recorded, and on_signal reads it through locked.
  int recorded = 0;  // under the runtime's lock
  int seen = 0;      // runtime thread
  bool off_thread = false;
  std::thread::id runtime_thread = std::this_thread::get_id();
  std::coroutine_handle<> waiter;  // resumed once `until` records were seen
  int until = 0;

 private:
  // Copies recorded under the runtime lock and notes whether it ran off the runtime thread. Once
  // seen reaches until, it resumes the waiter; exchange clears the waiter, so later signals cannot
  // resume it again.
  void on_signal() noexcept override {
    Runtime::current()->locked([this] { seen = recorded; });
    if (std::this_thread::get_id() != runtime_thread) off_thread = true;
    if (seen >= until && waiter) std::exchange(waiter, {}).resume();
  }
};

Task<void> raised_from_threads(Tally& tally, std::vector<std::thread>& threads, int raises) {
  struct Wait {
    Tally& tally;
    std::vector<std::thread>& threads;
    int raises;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> self) {
      tally.waiter = self;
      // For example, 4 threads times 500 raises gives 2000, the count the test expects. The waiter
      // is set before any thread starts, so no signal can come before it is known.
      tally.until = static_cast<int>(threads.size()) * raises;
      Runtime* runtime = Runtime::current();
      for (std::thread& thread : threads) {
        // Copies only: this awaiter is gone once the last record is seen.
        thread = std::thread([runtime, &tally = tally, raises = raises] {
          // Each raise carries a callback that increments recorded. Even when signals merge, every
          // increment is counted.
          for (int i = 0; i < raises; ++i) runtime->raise(tally, [&tally] { ++tally.recorded; });
        });
      }
    }
    void await_resume() const noexcept {}
  };
  co_await Wait{tally, threads, raises};
}

TEST(Signal, CarriesEveryRecordOfOtherThreadsToTheRuntimeThread) {
  auto runtime = make_runtime();
  Tally tally;
  std::vector<std::thread> threads(4);
  runtime->block_on(raised_from_threads(tally, threads, 500));
  // The threads may still be finishing after the coroutine resumes, and a joinable std::thread
  // must be joined before it is destroyed.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(tally.seen, 2000);
  EXPECT_FALSE(tally.off_thread);
}

// Raises 1, 2, 3, raises 1 again in its place and withdraws 2, so after the first sleep ran is {1,
// 3}. The second raise of 2 is withdrawn before the runtime runs again, and the extra withdraw
// changes nothing. The recorders live in the frame until both sleeps end.
Task<std::vector<int>> withdrawn_middle_signal() {
  Runtime& runtime = *Runtime::current();
  std::vector<int> ran;
  struct Recorder final : Runtime::Signal {
    std::vector<int>& ran;
    int id;
    Recorder(std::vector<int>& ran, int id) : ran(ran), id(id) {}
    void on_signal() noexcept override { ran.push_back(id); }
  };
  Recorder first(ran, 1), second(ran, 2), third(ran, 3);
  runtime.raise(first);
  runtime.raise(second);
  runtime.raise(third);
  runtime.raise(first);  // already raised: still runs once, in its place
  runtime.withdraw(second);
  co_await sleep_for(30ms);
  runtime.raise(second);
  runtime.withdraw(second);
  runtime.withdraw(second);  // not raised: nothing to do
  co_await sleep_for(30ms);
  co_return ran;
}

TEST(Signal, AWithdrawnSignalDoesNotRunAndTheOthersKeepTheirOrder) {
  auto runtime = make_runtime();
  EXPECT_EQ(runtime->block_on(withdrawn_middle_signal()), (std::vector<int>{1, 3}));
}

// The timer is cancelled before its 20 ms deadline, and the coroutine waits 60 ms, three times
// that deadline.
Task<bool> cancelled_timer_stays_quiet() {
  Runtime& runtime = *Runtime::current();
  bool fired = false;
  const Runtime::TimerId id = runtime.start_timer(Runtime::Clock::now() + 20ms, [&fired] { fired = true; });
  runtime.cancel_timer(id);
  co_await sleep_for(60ms);
  co_return fired;
}

TEST(Runtime, CancelledTimerNeverFires) {
  auto runtime = make_runtime();
  EXPECT_FALSE(runtime->block_on(cancelled_timer_stays_quiet()));
}

}  // namespace
}  // namespace vantile::logging::async
