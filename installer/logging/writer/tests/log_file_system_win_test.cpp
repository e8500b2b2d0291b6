// The Windows side of the log file seam: exclusive creation without
// sharing, cutting a file back, the Win32 error codes for a taken name,
// renames and folders.

#include <windows.h>

#include <gtest/gtest.h>

#include <ctime>

#include "installer/logging/writer/log_file_system.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using vantile::testing::ScratchFolder;

// Views the text's characters as bytes without copying; the view is valid only while the text is.
ByteView bytes_of(std::string_view text) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

// The log file is opened without sharing, so even an opener that offers every share mode is
// refused with ERROR_SHARING_VIOLATION while the log file's handle is open.
TEST(WinLogFileSystem, AnOpenLogFileRefusesEveryOtherOpener) {
  ScratchFolder folder;
  const auto path = folder.path() / "~1-0000-00000000";
  auto file = system_log_file_system().create_new(path);
  ASSERT_TRUE(file) << file.error().text;
  ASSERT_TRUE((*file)->write_all(bytes_of("data")));

  HANDLE reader = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
  EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
  // Closes the handle only when the expectation above has already failed, so a failing run leaks
  // nothing.
  if (reader != INVALID_HANDLE_VALUE) ::CloseHandle(reader);

  // Resetting the unique_ptr closes the file, after which its bytes can be read.
  file->reset();
  EXPECT_EQ(folder.read("~1-0000-00000000"), "data");
}

TEST(WinLogFileSystem, ACutFileTakesTheNextWriteWhereItNowEnds) {
  ScratchFolder folder;
  const auto path = folder.path() / "~1-0000-00000000";
  auto file = system_log_file_system().create_new(path);
  ASSERT_TRUE(file) << file.error().text;
  ASSERT_TRUE((*file)->write_all(bytes_of("whole|torn part")));
  // "whole|torn part" is 15 bytes; cutting to 6 keeps "whole|". The next write must land at offset
  // 6, not at the old end, which gives "whole|next".
  ASSERT_TRUE((*file)->truncate(6));
  ASSERT_TRUE((*file)->write_all(bytes_of("next")));
  file->reset();
  EXPECT_EQ(folder.read("~1-0000-00000000"), "whole|next");
}

TEST(WinLogFileSystem, ATakenNameIsReportedAsAlreadyExisting) {
  ScratchFolder folder;
  folder.write("taken", "x");
  auto file = system_log_file_system().create_new(folder.path() / "taken");
  ASSERT_FALSE(file);
  // already_exists is the flag PendingLogFile::create reads to move on to the next counter instead
  // of giving up.
  EXPECT_TRUE(file.error().already_exists);
  EXPECT_EQ(file.error().os_code, ERROR_FILE_EXISTS);
  EXPECT_TRUE(file.error().text.ends_with("(os error 80)")) << file.error().text;
}

TEST(WinLogFileSystem, RenameReplacesAnExistingTarget) {
  ScratchFolder folder;
  folder.write("from", "new");
  folder.write("to", "old");
  // finalize depends on rename_replacing overwriting "to"; afterwards only the target remains,
  // holding the source's content.
  ASSERT_TRUE(system_log_file_system().rename_replacing(folder.path() / "from", folder.path() / "to"));
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{"to"});
  EXPECT_EQ(folder.read("to"), "new");
  EXPECT_TRUE(system_log_file_system().exists(folder.path() / "to"));
  EXPECT_FALSE(system_log_file_system().exists(folder.path() / "from"));
}

TEST(WinLogFileSystem, CreatesMissingParentsAndRefusesAFileInTheWay) {
  ScratchFolder folder;
  // All three missing levels are made in one call, and asking again for a folder that exists
  // succeeds.
  EXPECT_TRUE(system_log_file_system().create_directories(folder.path() / "a" / "b" / "c"));
  EXPECT_TRUE(std::filesystem::is_directory(folder.path() / "a" / "b" / "c"));
  EXPECT_TRUE(system_log_file_system().create_directories(folder.path() / "a"));  // existing is fine

  folder.write("file", "x");
  // A regular file where a folder is needed makes creation fail, with the OS code written into the
  // text.
  auto refused = system_log_file_system().create_directories(folder.path() / "file" / "logs");
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().text.find("(os error "), std::string::npos) << refused.error().text;
}

TEST(WinLogFileSystem, ClockReadsUnixSeconds) {
  const auto now = static_cast<std::uint64_t>(std::time(nullptr));
  const auto seen = system_log_file_system().unix_seconds_now();
  // Allows two seconds either way, because the two clock reads can straddle a second boundary.
  EXPECT_LE(now > seen ? now - seen : seen - now, 2u);
}

}  // namespace
}  // namespace vantile::logging
