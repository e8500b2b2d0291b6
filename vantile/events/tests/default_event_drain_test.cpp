/*
 * Tests the default event drain through a sink that captures lines in memory. It covers level
 * filtering, the enabled check, the thread field, and whole lines under concurrent logging.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "vantile/events/default_event_logger.h"
#include "vantile/platform/thread_name.h"

namespace vantile::events {
namespace {

constexpr LogLocation kSite{"vantile/events/tests/default_event_drain_test.cpp", 7, 1, {}, "test"};

struct Captured {
  std::vector<std::string> lines;
  std::shared_ptr<Drain> drain_for(LogLevel max_level) {
    return make_default_event_drain({platform::StandardStream::output, max_level},
                                    [this](std::string_view line) { lines.emplace_back(line); });
  }
};

TEST(DefaultEventDrain, KeepsRecordsUpToTheConfiguredLevel) {
  Captured captured;
  auto drain = captured.drain_for(LogLevel::Warning);
  for (LogLevel level : {LogLevel::Critical, LogLevel::Error, LogLevel::Warning, LogLevel::Info,
                         LogLevel::Debug, LogLevel::Trace})
    drain->log({kSite, {}, level, "m", {}}, {});
  // A Warning bound keeps indices 0 to 2, so three of the six records.
  ASSERT_EQ(captured.lines.size(), 3u);
  EXPECT_NE(captured.lines[0].find(" CRIT "), std::string::npos);
  EXPECT_NE(captured.lines[2].find(" WARN "), std::string::npos);
}

TEST(DefaultEventDrain, EnabledTestStopsShortOfTrace) {
  Captured captured;
  auto all = captured.drain_for(LogLevel::Trace);
  EXPECT_TRUE(all->is_enabled(LogLevel::Debug));
  // is_enabled rejects Trace, even though a drain bounded at Trace still writes Trace records.
  EXPECT_FALSE(all->is_enabled(LogLevel::Trace));
  auto errors = captured.drain_for(LogLevel::Error);
  EXPECT_TRUE(errors->is_enabled(LogLevel::Error));
  EXPECT_FALSE(errors->is_enabled(LogLevel::Warning));
}

TEST(DefaultEventDrain, ThreadFieldNamesTheThread) {
  Captured captured;
  auto drain = captured.drain_for(LogLevel::Trace);
  // A fresh thread that was given no name is expected to show as UNKNOWN.
  std::thread([&] { drain->log({kSite, {}, LogLevel::Info, "unnamed", {}}, {}); }).join();
  std::thread([&] {
    platform::set_current_thread_name("VNT_TRACE_INGESTOR");
    drain->log({kSite, {}, LogLevel::Info, "named", {}}, {});
  }).join();
  drain->log({kSite, {}, LogLevel::Info, "main", {}}, {});
  ASSERT_EQ(captured.lines.size(), 3u);
  // substr(13) skips the 12-character clock and its space; UNKNOWN is padded to 13 plus one space,
  // seven spaces in all, and the 18-character name gets only one space.
  EXPECT_EQ(captured.lines[0].substr(13), "INFO UNKNOWN       [vantile/events/tests/default_event_drain_test.cpp:7] unnamed\n");
  EXPECT_EQ(captured.lines[1].substr(13), "INFO VNT_TRACE_INGESTOR [vantile/events/tests/default_event_drain_test.cpp:7] named\n");
  EXPECT_EQ(captured.lines[2].substr(13), "INFO main          [vantile/events/tests/default_event_drain_test.cpp:7] main\n");
}

TEST(DefaultEventDrain, LinesFromManyThreadsNeverInterleave) {
  std::vector<std::string> lines;
  auto drain = make_default_event_drain({}, [&](std::string_view line) { lines.emplace_back(line); });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 500; ++i) drain->log({kSite, {}, LogLevel::Info, "x", {}}, {});
    });
  for (auto& thread : threads) thread.join();
  // Four threads of 500 records make 2000 lines, each ending in a newline, so no line was split or
  // merged.
  ASSERT_EQ(lines.size(), 2000u);
  for (const auto& line : lines) ASSERT_EQ(line.back(), '\n');
}

}  // namespace
}  // namespace vantile::events
