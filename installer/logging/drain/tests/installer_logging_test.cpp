// The whole installer logger, from the log call to the finished compressed
// file.

#include <gtest/gtest.h>

#include <future>
#include <regex>

#include "installer/logging/drain/flushing_drain.h"
#include "installer/logging/drain/installer_logging.h"
#include "installer/logging/drain/log_file_drain.h"
#include "installer/logging/writer/tests/zlib_streams.h"
#include "testing/cpp/scratch_folder.h"
#include "vantile/events/log.h"

namespace vantile::logging {
namespace {

using testing::inflate_all;
using testing::inflate_streams;
using vantile::testing::read_file;
using vantile::testing::ScratchFolder;

constexpr std::string_view kModule = "logging::tests";
constexpr events::LogLocation kSite{"installer/logging/drain/tests/installer_logging_test.cpp", 1, 1, {}, "test"};

std::optional<InstallerLogging> start_logging(const std::filesystem::path& folder, ChunkCallback on_chunk = nullptr) {
  auto logging = init_installer_logging(folder, kInstallerLogFilterLevel, std::move(on_chunk));
  if (!logging) {
    ADD_FAILURE() << logging.error().display_text();
    return std::nullopt;
  }
  return std::move(*logging);
}

template <class Body>
void with_logger(const events::LoggerHandle& logger, Body body) {
  events::LOGGER.scope(&itl::CopierRegistry::current_thread, logger, body);
}

// The log text with each line's timestamp checked and cut off.
std::vector<std::string> lines_without_time(const std::string& text) {
  static const std::regex kTime(R"([A-Z][a-z]{2} \d\d \d\d:\d\d:\d\d\.\d{3} )");
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = text.substr(start, end - start);
    std::smatch time;
    EXPECT_TRUE(std::regex_search(line, time, kTime) && time.position(0) == 0) << line;
    lines.push_back(line.substr(time.length(0)));
  }
  EXPECT_EQ(start, text.size()) << "text after the last line break";
  return lines;
}

TEST(LogFileLine, IsTimeLevelMessageAndPairs) {
  const platform::LocalTime time{2025, 1, 7, 9, 5, 3, 42};
  const struct {
    events::LogLevel level;
    std::string_view text;
    std::string_view line;
  } kCases[] = {
      {events::LogLevel::Info, "starting", "Jan 07 09:05:03.042 INFO starting\n"},
      {events::LogLevel::Critical, "m, key: v", "Jan 07 09:05:03.042 CRIT m, key: v\n"},
      {events::LogLevel::Debug, "", "Jan 07 09:05:03.042 DEBG \n"},
  };
  for (const auto& c : kCases) {
    events::TextBuffer out;
    append_log_file_line(out, time, QueuedRecord{c.level, &kSite, c.text});
    EXPECT_EQ(fmt::to_string(out), c.line);
  }
}

TEST(InstallerLogging, WritesTheRecordsIntoOneFinishedCompressedFile) {
  ScratchFolder scratch;
  const auto folder = scratch.path() / "Vantile" / "logs";  // parents are created too
  auto logging = start_logging(folder);
  ASSERT_TRUE(logging);
  with_logger(logging->logger, [] {
    VANTILE_LOG(Info, kModule, "running Vantile install", events::kv("args", "/install"),
                events::kv("path", "C:\\Vantile.exe"));
    VANTILE_LOG(Trace, kModule, "never written");
    VANTILE_LOG(Error, kModule, events::message("step {} failed", 3), events::kv("code", 1005));
  });
  logging.reset();

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  ASSERT_EQ(names.size(), 1u);
  EXPECT_TRUE(std::regex_match(names[0], std::regex(R"(^1-[0-9a-f]{4}-[0-9a-f]{8}$)"))) << names[0];
  EXPECT_EQ(lines_without_time(inflate_all(read_file(folder / names[0]))),
            (std::vector<std::string>{"INFO running Vantile install, args: /install, path: C:\\Vantile.exe",
                                      "ERRO step 3 failed, code: 1005"}));
}

TEST(InstallerLogging, AnInstallThatLogsNothingLeavesNoFile) {
  ScratchFolder scratch;
  int chunks = 0;
  auto logging = start_logging(scratch.path(), [&] { ++chunks; });
  ASSERT_TRUE(logging);
  with_logger(logging->logger, [] { VANTILE_LOG(Trace, kModule, "filtered out"); });
  logging.reset();
  EXPECT_TRUE(scratch.file_names().empty());
  EXPECT_EQ(chunks, 1);
}

TEST(InstallerLogging, AFolderThatCannotBeCreatedIsTheOnlyFailure) {
  ScratchFolder scratch;
  scratch.write("file", "not a folder");
  auto logging = init_installer_logging(scratch.path() / "file" / "logs", kInstallerLogFilterLevel, nullptr);
  ASSERT_FALSE(logging);
  EXPECT_EQ(logging.error().context, "create installer log directory");
  EXPECT_TRUE(logging.error().display_text().starts_with("create installer log directory: "));
  EXPECT_TRUE(logging.error().display_text().ends_with(")")) << logging.error().display_text();
  EXPECT_NE(logging.error().display_text().find("(os error "), std::string::npos);
}

class FlagCheckingDrain final : public events::Drain {
 public:
  explicit FlagCheckingDrain(FlushFlag flag) : flag_(std::move(flag)) {}
  void log(const events::LogRecord& record, const events::LoggerPairs&) override {
    seen.emplace_back(std::string(record.location.module) + " " + (flag_->load() ? "set" : "clear"));
  }
  bool is_enabled(events::LogLevel) const override { return true; }
  std::vector<std::string> seen;

 private:
  FlushFlag flag_;
};

TEST(FlushingDrain, SetsTheFlagBeforeItsOwnRecordIsLogged) {
  auto flag = std::make_shared<std::atomic<bool>>(false);
  auto inner = std::make_shared<FlagCheckingDrain>(flag);
  FlushingDrain drain{events::LoggerHandle(inner), flag};
  drain.log(events::LogRecord{kSite, {}, events::LogLevel::Info, "ordinary", {}}, {});
  drain.request_flush();
  EXPECT_EQ(inner->seen, (std::vector<std::string>{"test clear", "logging::drain set"}));
  EXPECT_FALSE(drain.is_enabled(events::LogLevel::Trace));
  EXPECT_TRUE(drain.is_enabled(events::LogLevel::Debug));
}

TEST(InstallerLogging, AFlushRequestEndsTheChunkWithItsOwnRecord) {
  ScratchFolder scratch;
  std::promise<void> first_chunk;
  int chunks = 0;
  auto logging = start_logging(scratch.path(), [&] {
    if (++chunks == 1) first_chunk.set_value();
  });
  ASSERT_TRUE(logging);
  with_logger(logging->logger, [&] {
    logging->logger.drain().request_flush();
    ASSERT_EQ(first_chunk.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    VANTILE_LOG(Info, kModule, "after");
  });
  logging.reset();

  ASSERT_EQ(scratch.file_names().size(), 1u);
  const auto streams = inflate_streams(scratch.read(scratch.file_names()[0]));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(lines_without_time(streams[0].text), std::vector<std::string>{"INFO Flushing installer log on request"});
  EXPECT_EQ(lines_without_time(streams[1].text), std::vector<std::string>{"INFO after"});
}

}  // namespace
}  // namespace vantile::logging
