// The log call path: LOGGER slot, scope rules and the fall-back to the
// default event logger.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vantile/events/log.h"
#include "vantile/events/testing/recording_drain.h"

namespace vantile::events {
namespace {

// Each record logged here is expected to carry this module string, as modules()[0] checks.
constexpr std::string_view kModule = "events::tests";

using testing::RecordingDrain;

// The test keeps its own reference to the drain, so it can read what was logged after the handle
// is gone.
struct Recorder {
  std::shared_ptr<RecordingDrain> drain = std::make_shared<RecordingDrain>();
  LoggerHandle handle{drain};
};

// Reads the slot under a shared borrow; a null pointer means nothing is installed on this thread.
bool slot_is_empty() {
  bool empty = false;
  LOGGER.with([&](const LoggerHandle* logger) { empty = logger == nullptr; });
  return empty;
}

// Passed to every scope call, so that scope can reach this thread's copier registry.
constexpr auto registry = &itl::CopierRegistry::current_thread;
// Dereferences without a check, which only holds before this thread's registry is torn down.
itl::CopierRegistry& registry_now() { return *itl::CopierRegistry::current_thread(); }

// The drain's text is the message followed by the record's pairs, and a message() value arrives
// already rendered.
TEST(LogCall, ReachesTheLoggerInScopeWithValuesRenderedByTheDrain) {
  Recorder recorder;
  const std::string path = "C:\\Program Files";
  LOGGER.scope(registry, recorder.handle, [&] {
    VANTILE_LOG(Info, kModule, "running install", kv("path", path), kv("code", 3));
    VANTILE_LOG(Error, kModule, message("{} failed", "step"));
  });
  ASSERT_EQ(recorder.drain->texts().size(), 2u);
  EXPECT_EQ(recorder.drain->texts()[0], "running install, path: C:\\Program Files, code: 3");
  EXPECT_EQ(recorder.drain->texts()[1], "step failed");
  EXPECT_EQ(recorder.drain->modules()[0], "events::tests");
}

// The pairs stored in the handle are appended to every record that goes through it.
TEST(LogCall, LoggerPairsTravelWithEveryRecord) {
  auto drain = std::make_shared<RecordingDrain>();
  LoggerHandle handle(drain, std::make_shared<LoggerPairs>(LoggerPairs{{"run", "7"}}));
  LOGGER.scope(registry, handle, [] { VANTILE_LOG(Info, kModule, "m"); });
  ASSERT_EQ(drain->texts().size(), 1u);
  EXPECT_EQ(drain->texts()[0], "m, run: 7");
}

// Each scope swaps its previous content back in when it ends, so after both scopes the slot is
// empty again. The body's return value passes through scope.
TEST(Scope, RestoresWhatTheSlotHeldBefore) {
  Recorder outer;
  Recorder inner;
  EXPECT_TRUE(slot_is_empty());
  const int result = LOGGER.scope(registry, outer.handle, [&] {
    LOGGER.scope(registry, inner.handle, [] { VANTILE_LOG(Info, kModule, "inner"); });
    VANTILE_LOG(Info, kModule, "outer");
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_TRUE(slot_is_empty());
  EXPECT_EQ(inner.drain->texts(), std::vector<std::string>{"inner"});
  EXPECT_EQ(outer.drain->texts(), std::vector<std::string>{"outer"});
}

// The body's set is overwritten when the scope restores the empty slot. Since the drain was reset
// and the handle was moved, that restore drops the last owner, and watch expires.
TEST(Scope, UndoesASetMadeByTheBodyAndReleasesThatValue) {
  Recorder scoped;
  Recorder set_inside;
  std::weak_ptr<RecordingDrain> watch = set_inside.drain;
  {
    auto handle = std::move(set_inside.handle);
    set_inside.drain.reset();
    LOGGER.scope(registry, scoped.handle, [&] { LOGGER.set(std::move(handle)); });
  }
  EXPECT_TRUE(slot_is_empty());
  EXPECT_TRUE(watch.expired());
}

// The inner scope's insert finds the pair already present and returns false, so only the outer
// scope removes the pair at its end.
TEST(Scope, RegistersTheCopierOnceForNestedScopes) {
  Recorder recorder;
  const auto pair = LOGGER.copier_pair();
  EXPECT_FALSE(registry_now().contains(pair));
  LOGGER.scope(registry, recorder.handle, [&] {
    EXPECT_TRUE(registry_now().contains(pair));
    EXPECT_EQ(registry_now().size(), 1u);
    LOGGER.scope(registry, recorder.handle, [&] { EXPECT_EQ(registry_now().size(), 1u); });
    EXPECT_TRUE(registry_now().contains(pair));  // the inner scope leaves it to the outer
  });
  EXPECT_FALSE(registry_now().contains(pair));
}

// A new thread gets its own fresh slot, which starts empty whatever this thread holds.
TEST(Scope, SlotIsPerThread) {
  Recorder recorder;
  LOGGER.scope(registry, recorder.handle, [&] {
    bool other_thread_empty = false;
    std::thread([&] { other_thread_empty = slot_is_empty(); }).join();
    EXPECT_TRUE(other_thread_empty);
  });
}

// Each drain only receives records logged while its handle is in the slot.
TEST(SetAndReset, ReplaceAndEmptyTheSlot) {
  Recorder first;
  Recorder second;
  LOGGER.set(first.handle);
  VANTILE_LOG(Info, kModule, "one");
  LOGGER.set(second.handle);
  VANTILE_LOG(Info, kModule, "two");
  LOGGER.reset();
  EXPECT_TRUE(slot_is_empty());
  EXPECT_EQ(first.drain->texts(), std::vector<std::string>{"one"});
  EXPECT_EQ(second.drain->texts(), std::vector<std::string>{"two"});
}

// The copy holds its own handle, so the reset here does not affect it. Calling the copy as an
// rvalue on the worker installs that handle in the worker's slot.
TEST(SaveCopy, InstallsTheCapturedValueOnAnotherThread) {
  Recorder recorder;
  LOGGER.set(recorder.handle);
  std::unique_ptr<itl::SavedCopy> copy = LOGGER.save_copy();
  LOGGER.reset();
  std::thread([&] {
    std::move(*copy)();
    VANTILE_LOG(Info, kModule, "from worker");
  }).join();
  EXPECT_EQ(recorder.drain->texts(), std::vector<std::string>{"from worker"});
}

using ScopeDeathTest = ::testing::Test;

// set inside with fails because with holds a shared borrow and set needs an exclusive one. The
// inner scope fails because the test already holds the registry's exclusive borrow.
TEST(ScopeDeathTest, MisuseIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Recorder recorder;
  EXPECT_DEATH(LOGGER.save_copy(), "save_copy on an uninitialized local");
  EXPECT_DEATH(LOGGER.with([&](const LoggerHandle*) { LOGGER.set(recorder.handle); }), "already borrowed");
  EXPECT_DEATH(
      {
        LOGGER.scope(registry, recorder.handle, [&] {
          itl::ExclusiveBorrow hold(registry_now().borrow_state());
          LOGGER.scope(registry, recorder.handle, [] {});
        });
      },
      "already borrowed");
}

// A drain that logs from its own destructor, run at thread exit after the
// slot was torn down: a slot may not be used after its destruction.
class LogsWhenDestroyed final : public Drain {
 public:
  // Runs when the last handle holding this drain is released.
  ~LogsWhenDestroyed() override { VANTILE_LOG(Info, kModule, "too late"); }
  void log(const LogRecord&, const LoggerPairs&) override {}
  bool is_enabled(LogLevel) const override { return true; }
};

// At thread exit the slot is marked destroyed before its handle is released, so the drain's
// destructor logging reaches a destroyed slot and ends the process.
TEST(ScopeDeathTest, LoggingAfterTheSlotWasDestroyedIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(std::thread([] { LOGGER.set(LoggerHandle(std::make_shared<LogsWhenDestroyed>())); }).join(),
               "during or after destruction");
}

}  // namespace
}  // namespace vantile::events
