/*
 * Runs list_log_files and prune_old_logs against real scratch folders on Windows. The listing
 * tests check the regex filter and the error reported for a missing folder. The pruning tests set
 * each file's last-write time relative to now. They then check which files remain, the count
 * returned, and the exact warnings written to standard error, which is captured during the call.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "installer/logging/uploader/path_text.h"
#include "installer/logging/uploader/tests/uploader_fixture.h"
#include "installer/logging/uploader/uploader.h"
#include "testing/cpp/captured_stream.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using namespace std::chrono_literals;
using testing::kTicksPerSecond;

constexpr const char* kInstallerLogs = R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";
constexpr auto kSevenDays = 604800s;

// Builds an uploader whose only varying setting is the name pattern.
Uploader uploader_for(const char* pattern) {
  return Uploader(UploaderConfig{"12345", "http://127.0.0.1:9/installer/log", std::nullopt, 60s,
                                 std::regex(pattern), 10, {}});
}

// The names are sorted because listing order is not part of what is checked.
std::vector<std::string> sorted_names(const std::vector<LogFile>& files) {
  std::vector<std::string> names;
  for (const LogFile& file : files) names.push_back(file.name);
  std::sort(names.begin(), names.end());
  return names;
}

TEST(ListLogFiles, FindsTheFamilysFilesOnly) {
  const testing::ScratchFolder folder;
  folder.write("1-3fa2-6760c9b1", "a");
  folder.write("2-3fa2-6760c9b1", "b");
  // The leading ~ and the vnt_trace_ prefix both fail the anchored pattern, so these names stay
  // out.
  folder.write("~3-3fa2-6760c9b1", "still being written");
  folder.write("vnt_trace_1-3fa2-6760c9b1", "other family");
  folder.write("notes.txt", "unrelated");
  // A directory whose name matches must still be left out, since only files are listed.
  std::filesystem::create_directory(folder.path() / "4-3fa2-6760c9b1");  // a folder with a matching name

  const auto files = uploader_for(kInstallerLogs).list_log_files(folder.path());
  ASSERT_TRUE(files.has_value()) << files.error().display_text();
  EXPECT_EQ(sorted_names(*files), (std::vector<std::string>{"1-3fa2-6760c9b1", "2-3fa2-6760c9b1"}));
  // Each listed path must be the folder joined with the bare name.
  for (const LogFile& file : *files) EXPECT_EQ(file.path, folder.path() / file.name);
}

TEST(ListLogFiles, ReportsAFolderThatIsNotThere) {
  const testing::ScratchFolder folder;
  const auto files = uploader_for(kInstallerLogs).list_log_files(folder.path() / "missing");
  ASSERT_FALSE(files.has_value());
  // ERROR_PATH_NOT_FOUND is 3, so display_text ends with "(os error 3)".
  EXPECT_EQ(files.error().code, ERROR_PATH_NOT_FOUND);
  EXPECT_TRUE(files.error().display_text().ends_with("(os error 3)"));
}

TEST(PruneOldLogs, DeletesOnlyFilesOlderThanTheMaximumAge) {
  const testing::ScratchFolder folder;
  const std::uint64_t now = testing::file_time_now();
  const struct {
    const char* name;
    std::uint64_t last_write;
    bool stays;
  } kFiles[] = {
      {"1-0000-00000001", now - 604800 * kTicksPerSecond, true},        // exactly seven days
      {"2-0000-00000002", now - 604801 * kTicksPerSecond, false},       // one second more
      {"3-0000-00000003", now - 30 * 86400 * kTicksPerSecond, false},   // a month
      {"4-0000-00000004", now + 3600 * kTicksPerSecond, true},          // written in the future
      {"5-0000-00000005", now - 60 * kTicksPerSecond, true},            // a minute
      {"old-notes.txt", now - 30 * 86400 * kTicksPerSecond, true},      // not of the family
  };
  // set_last_write backdates each file after it is written, because writing a file sets its time
  // to now.
  for (const auto& file : kFiles) testing::set_last_write(folder.write(file.name, "log"), file.last_write);

  const testing::CapturedStream errors(platform::StandardStream::error);
  // The clock is fixed at the same now used to backdate the files. That puts the
  // exactly-seven-days file on the boundary, and it stays because expiry needs an age strictly
  // greater than the maximum.
  const std::size_t pruned =
      uploader_for(kInstallerLogs).prune_old_logs(folder.path(), kSevenDays, [now] { return now; });

  // Only files 2 and 3 are in the family and also older than seven days; old-notes.txt is older
  // but is never listed.
  EXPECT_EQ(pruned, 2u);
  for (const auto& file : kFiles) {
    SCOPED_TRACE(file.name);
    EXPECT_EQ(std::filesystem::exists(folder.path() / file.name), file.stays);
  }
  // A run in which every delete succeeds writes no warning at all.
  EXPECT_EQ(errors.text(), "");
}

// With the real clock, a margin of a day on each side of the seven-day maximum keeps the result
// independent of how long the test takes.
TEST(PruneOldLogs, ReadsTheClockItself) {
  const testing::ScratchFolder folder;
  const std::uint64_t now = testing::file_time_now();
  testing::set_last_write(folder.write("1-0000-00000001", "old"), now - 8 * 86400 * kTicksPerSecond);
  testing::set_last_write(folder.write("2-0000-00000002", "new"), now - 6 * 86400 * kTicksPerSecond);

  EXPECT_EQ(uploader_for(kInstallerLogs).prune_old_logs(folder.path(), kSevenDays), 1u);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "1-0000-00000001"));
  EXPECT_TRUE(std::filesystem::exists(folder.path() / "2-0000-00000002"));
}

TEST(PruneOldLogs, WarnsAboutAFileItCannotDeleteAndStillCountsIt) {
  const testing::ScratchFolder folder;
  const std::uint64_t now = testing::file_time_now();
  const auto held = folder.write("1-0000-00000001", "held open");
  testing::set_last_write(held, now - 8 * 86400 * kTicksPerSecond);
  testing::set_last_write(folder.write("2-0000-00000002", "free"), now - 8 * 86400 * kTicksPerSecond);
  // Open elsewhere without delete sharing, so it cannot be deleted.
  const HANDLE holder = ::CreateFileW(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);

  const testing::CapturedStream errors(platform::StandardStream::error);
  // The handle stays open across the call and lacks delete sharing, so DeleteFileW fails for that
  // file.
  const std::size_t pruned = uploader_for(kInstallerLogs).prune_old_logs(folder.path(), kSevenDays);
  ::CloseHandle(holder);

  // prune_files counts a file as soon as it has expired, whatever the deletion's outcome, so the
  // held file is counted and the total is 2.
  EXPECT_EQ(pruned, 2u);
  EXPECT_TRUE(std::filesystem::exists(held));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "2-0000-00000002"));
  const std::string text = errors.text();
  EXPECT_TRUE(text.starts_with("Warning: failed to delete log file " + path_text(held) + ": ")) << text;
  EXPECT_TRUE(text.ends_with(" (os error 32)\n")) << text;  // sharing violation
  // There is exactly one line because delete_log_file warns and returns normally, so the catch in
  // prune_files does not warn a second time.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1);
}

TEST(PruneOldLogs, WarnsAboutAMissingFolderAndCountsNothing) {
  const testing::ScratchFolder folder;
  const auto missing = folder.path() / "missing";
  const testing::CapturedStream errors(platform::StandardStream::error);
  // Listing fails before any file is looked at, so the count is 0 and only the directory warning
  // is written.
  EXPECT_EQ(uploader_for(kInstallerLogs).prune_old_logs(missing, kSevenDays), 0u);
  const std::string text = errors.text();
  EXPECT_TRUE(text.starts_with("Warning: failed to read log directory " + path_text(missing) + ": ")) << text;
  EXPECT_TRUE(text.ends_with(" (os error 3)\n")) << text;
}

}  // namespace
}  // namespace vantile::logging
