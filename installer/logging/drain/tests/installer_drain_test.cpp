// The logging thread's side and the drain thread, with a recording sink in
// place of the log file.

#include <gtest/gtest.h>

#include <thread>

#include "installer/logging/drain/installer_drain.h"
#include "installer/logging/drain/installer_logging.h"
#include "installer/logging/drain/logging_guard.h"
#include "installer/logging/drain/tests/recording_sink.h"
#include "testing/cpp/captured_stream.h"
#include "vantile/events/log.h"

namespace vantile::logging {
namespace {

using testing::RecordingSink;
using testing::SinkLog;

constexpr std::string_view kModule = "logging::tests";

// Each test gets a fresh channel, drain thread and RecordingSink. The sink records into the shared
// SinkLog, which stays readable after the drain destroys the sink.
class InstallerDrainTest : public ::testing::Test {
 protected:
  InstallerDrainTest() {
    auto channel = std::make_shared<LogChannel>();
    guard = start_drain_thread(channel, std::make_unique<RecordingSink>(sink));
    logger.emplace(std::make_shared<InstallerDrain>(std::move(channel), kInstallerLogFilterLevel));
  }
  // Logs through the LOGGER slot, as the install run does.
  template <class Body>
  void with_logger(Body body) {
    events::LOGGER.scope(&itl::CopierRegistry::current_thread, *logger, body);
  }

  std::shared_ptr<SinkLog> sink = std::make_shared<SinkLog>();
  LoggingGuard guard;
  std::optional<events::LoggerHandle> logger;
};

TEST_F(InstallerDrainTest, KeepsDebugAndMoreSevereButNeverTrace) {
  with_logger([] {
    VANTILE_LOG(Critical, kModule, "critical");
    VANTILE_LOG(Error, kModule, "error");
    VANTILE_LOG(Warning, kModule, "warning");
    VANTILE_LOG(Info, kModule, "info", events::kv("path", "C:\\x"));
    VANTILE_LOG(Debug, kModule, "debug");
    VANTILE_LOG(Trace, kModule, "trace");
  });
  // Release returns only after the drain thread has written every queued record, so the checks
  // below see all of them.
  guard.release();
  EXPECT_EQ(sink->texts, (std::vector<std::string>{"critical", "error", "warning", "info, path: C:\\x", "debug"}));
  EXPECT_FALSE(logger->drain().is_enabled(events::LogLevel::Trace));
  EXPECT_TRUE(logger->drain().is_enabled(events::LogLevel::Debug));
}

TEST_F(InstallerDrainTest, RecordsAreRenderedWhenQueuedAndWrittenOnTheDrainThread) {
  std::string value = "before";
  with_logger([&] {
    VANTILE_LOG(Info, kModule, "value", events::kv("v", value));
    value = "after";  // the record no longer depends on it
  });
  guard.release();
  EXPECT_EQ(sink->texts, std::vector<std::string>{"value, v: before"});
  EXPECT_EQ(sink->thread_name, "INSTALLER_LOGGER");
}

// The sink stalls on the first record, leaving 4096 free cells. Those fill the channel, and the
// 4097th finds it full and is counted (1). The Warning sent after the unstall queues a notice with
// count 1 ahead of itself: 1 + 4096 + 2 lines.
TEST_F(InstallerDrainTest, AStalledDrainDropsThe4097thAndReportsTheCountBeforeTheNextRecord) {
  sink->stall_first = true;
  with_logger([&] {
    VANTILE_LOG(Info, kModule, "taken by the drain");
    // receive frees a cell before the sink runs, so a stalled sink leaves the whole ring empty.
    sink->wait_for([&] { return sink->stalled; });  // the channel is empty again
    for (int i = 1; i <= 4096; ++i) VANTILE_LOG(Info, kModule, events::message("queued {}", i));
    VANTILE_LOG(Info, kModule, "dropped 4097th");
  });
  sink->unstall();
  // Once the drain has written a few records, cells are free, so the notice and the next record
  // both find room.
  sink->wait_for([&] { return sink->texts.size() > 10; });  // room again
  with_logger([] { VANTILE_LOG(Warning, kModule, "after the overflow"); });
  guard.release();

  ASSERT_EQ(sink->texts.size(), 1u + 4096u + 2u);
  EXPECT_EQ(sink->texts[4096], "queued 4096");
  EXPECT_EQ(sink->texts[4097], std::string(kOverflowMessage) + ", count: 1");
  EXPECT_EQ(sink->levels[4097], events::LogLevel::Error);
  EXPECT_EQ(sink->texts[4098], "after the overflow");
}

// 4096 of the 4099 records fill the channel and 3 are dropped. Record 4097 counts 1. Record 4098
// takes 1, its notice fails (put back 2), and it is dropped itself (3). Record 4099 takes 3 and
// fails twice, which gives 5.
TEST_F(InstallerDrainTest, ANoticeThatFindsNoRoomIsCountedAsDroppedToo) {
  sink->stall_first = true;
  with_logger([&] {
    VANTILE_LOG(Info, kModule, "taken by the drain");
    sink->wait_for([&] { return sink->stalled; });
    for (int i = 1; i <= 4096 + 3; ++i) VANTILE_LOG(Info, kModule, events::message("record {}", i));
  });
  sink->unstall();
  sink->wait_for([&] { return sink->texts.size() > 10; });
  with_logger([] { VANTILE_LOG(Info, kModule, "next"); });
  guard.release();

  // Three records dropped, and two notices that could not be queued.
  ASSERT_EQ(sink->texts.size(), 1u + 4096u + 2u);
  EXPECT_EQ(sink->texts[4097], std::string(kOverflowMessage) + ", count: 5");
  EXPECT_EQ(sink->texts[4098], "next");
}

// The first drop counts 1. Each of the other 903 records adds 2, one for its failed notice and one
// for itself: 1 + 903 * 2 = 1807.
TEST_F(InstallerDrainTest, DropsThatNoLaterRecordReportsAreWrittenBeforeTheDrainEnds) {
  sink->stall_first = true;
  with_logger([&] {
    VANTILE_LOG(Info, kModule, "taken by the drain");
    sink->wait_for([&] { return sink->stalled; });
    for (int i = 1; i <= 4096 + 904; ++i) VANTILE_LOG(Info, kModule, events::message("record {}", i));
  });
  std::thread unstall([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sink->unstall();
  });
  // Release takes the count, then retries the notice and the finish message every 200 microseconds
  // until the unstalled drain frees room.
  guard.release();  // the channel is still full: the notice waits for room too
  unstall.join();

  ASSERT_EQ(sink->texts.size(), 1u + 4096u + 1u);
  EXPECT_EQ(sink->texts[4096], "record 4096");
  // 904 records, and the 903 notices that found no room in front of them.
  EXPECT_EQ(sink->texts[4097], std::string(kOverflowMessage) + ", count: 1807");
  EXPECT_EQ(sink->levels[4097], events::LogLevel::Error);
  // The sink is destroyed only after the notice is written, because the finish message is queued
  // behind it.
  EXPECT_EQ(sink->texts_when_destroyed, 4098u);
}

TEST_F(InstallerDrainTest, ReleasingTheGuardAfterABurstWritesEveryRecordThenEndsTheSink) {
  with_logger([] {
    // 4000 is below the capacity of 4096, so nothing is dropped even if the drain falls behind.
    for (int i = 0; i < 4000; ++i) VANTILE_LOG(Info, kModule, events::message("burst {}", i));
  });
  guard.release();
  ASSERT_EQ(sink->texts.size(), 4000u);
  for (int i = 0; i < 4000; ++i) ASSERT_EQ(sink->texts[i], "burst " + std::to_string(i));
  EXPECT_TRUE(sink->destroyed);
  EXPECT_EQ(sink->texts_when_destroyed, 4000u);
}

TEST_F(InstallerDrainTest, ReleasingTheGuardWaitsForRoomWhenTheChannelIsFull) {
  sink->stall_first = true;
  with_logger([&] {
    VANTILE_LOG(Info, kModule, "taken by the drain");
    sink->wait_for([&] { return sink->stalled; });
    // These fill every cell, so no record is dropped, but the finish message must wait for room.
    for (int i = 0; i < 4096; ++i) VANTILE_LOG(Info, kModule, "fills the channel");
  });
  std::thread unstall([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    sink->unstall();
  });
  guard.release();
  unstall.join();
  EXPECT_EQ(sink->texts.size(), 4097u);
  EXPECT_TRUE(sink->destroyed);
}

// Four threads send 500 records each, 2000 in all, which is under capacity. Every concurrent claim
// must therefore land.
TEST_F(InstallerDrainTest, RecordsFromSeveralThreadsAllArrive) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      with_logger([t] {
        for (int i = 0; i < 500; ++i) VANTILE_LOG(Info, kModule, events::message("{}:{}", t, i));
      });
    });
  for (auto& thread : threads) thread.join();
  guard.release();
  EXPECT_EQ(sink->texts.size(), 2000u);
}

TEST_F(InstallerDrainTest, ARecordAfterTheDrainEndedIsReportedOnStandardError) {
  // Once released, the drain has closed the channel, so the next send returns closed instead of
  // full.
  guard.release();
  vantile::testing::CapturedStream stderr_capture(platform::StandardStream::error);
  with_logger([] { VANTILE_LOG(Error, kModule, "too late"); });
  EXPECT_EQ(stderr_capture.text(), "installer log drain error: the drain thread has ended\n");
  EXPECT_TRUE(sink->texts.empty());
}

}  // namespace
}  // namespace vantile::logging
