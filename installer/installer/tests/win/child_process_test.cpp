/*
 * Runs real child processes through run_command_status using test_child, a helper program whose
 * first argument picks an action. It either exits with a given code or writes its arguments,
 * working directory or standard handle details into a report file named by the second argument.
 * Tests build commands with child(), run them, then compare the exit code or the report's bytes.
 * StandardHandles swaps this process's standard handles around one run to see what the child
 * inherits. checked_command and query_file_attribute_tag are checked against a scratch folder and
 * the test program's own path.
 */
#include "installer/installer/win/child_process.h"

#include <gtest/gtest.h>

#include "installer/installer/tests/win/test_support.h"
#include "installer/installer/win/file_attribute_query.h"
#include "testing/cpp/scratch_folder.h"
#include "vantile/win/unique_handle.h"

namespace vantile::installer {
namespace {

namespace fs = std::filesystem;
using testing::test_child;
using vantile::testing::read_file;
using vantile::testing::ScratchFolder;

Command child(std::initializer_list<std::string> args) {
  Command command(test_child());
  for (const std::string& arg : args) command.arg(arg);
  return command;
}

// Report paths are passed as UTF-8 bytes in a std::string, the form Command::arg takes here.
std::string utf8_path(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Includes values with the top bit set, such as 0x80000000 and 0xFFFFFFFF, which must come back
// unchanged as unsigned 32-bit values.
TEST(RunCommandStatus, ReturnsTheFull32BitExitCode) {
  for (const std::uint32_t code :
       {0u, 1u, 3u, 1602u, 0x7FFFFFFFu, 0x80000000u, 0x80070005u, 0xC0000005u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(run_command_status(child({"exit", std::to_string(code)})), code);
  }
}

TEST(RunCommandStatus, ProgramThatCannotStartIsAnError) {
  ScratchFolder scratch;
  // The folder exists but the file does not, so the start fails and ERROR_FILE_NOT_FOUND comes
  // back as the error value.
  EXPECT_EQ(run_command_status(Command(scratch.path() / "absent.exe")),
            std::unexpected(DWORD{ERROR_FILE_NOT_FOUND}));
  // Built with an explicit length of 3 so the embedded NUL stays in the string.
  const std::string with_nul[] = {std::string("a\0b", 3)};
  Command command = child({"exit", "0"});
  command.arg(with_nul[0]);
  // An argument holding a NUL cannot be put on a command line, so the start fails with
  // ERROR_INVALID_PARAMETER.
  EXPECT_EQ(run_command_status(command), std::unexpected(DWORD{ERROR_INVALID_PARAMETER}));
}

TEST(RunCommandStatus, ArgumentsArriveExactly) {
  ScratchFolder scratch;
  const fs::path report = scratch.path() / "args";
  // Covers what command-line quoting must preserve: spaces, an empty string, embedded quotes, a
  // trailing backslash, doubled backslashes, a tab and non-ASCII UTF-8.
  const std::vector<std::string> args = {
      "/install", "/InstallDir:C:\\Program Files (x86)\\Vantile\\Client", "",
      "/InstallerData:{\"k\":\"v w\"}", "C:\\dir with space\\", "a\\\\b", "tab\there",
      "gr\xc3\xbc\xc3\x9f" "e \xe2\x82\xac", "/ChannelId:"};
  Command command = child({"args", utf8_path(report)});
  for (const std::string& arg : args) command.arg(arg);
  ASSERT_EQ(run_command_status(command), 0u);

  std::string expected;
  // The child writes each argument after the report path followed by a NUL, so the expected bytes
  // are built the same way.
  for (const std::string& arg : args) expected += arg + '\0';
  EXPECT_EQ(read_file(report), expected);
}

TEST(RunCommandStatus, WorkingDirectoryIsTheCommandsOrOurs) {
  ScratchFolder scratch;
  const fs::path report = scratch.path() / "cwd";
  // With current_dir the child starts in the scratch folder; without it, as below, it starts in
  // this process's working directory.
  ASSERT_EQ(run_command_status(child({"cwd", utf8_path(report)}).current_dir(scratch.path())), 0u);
  EXPECT_EQ(fs::path(read_file(report)), scratch.path());

  ASSERT_EQ(run_command_status(child({"cwd", utf8_path(report)})), 0u);
  EXPECT_EQ(fs::path(read_file(report)), fs::current_path());
}

// Replaces this process's standard handles for one test.
class StandardHandles {
 public:
  // Saves all three handles before replacing any; the destructor restores them in the same input,
  // output, error order.
  StandardHandles(HANDLE in, HANDLE out, HANDLE err)
      : saved_{::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE),
               ::GetStdHandle(STD_ERROR_HANDLE)} {
    ::SetStdHandle(STD_INPUT_HANDLE, in);
    ::SetStdHandle(STD_OUTPUT_HANDLE, out);
    ::SetStdHandle(STD_ERROR_HANDLE, err);
  }
  ~StandardHandles() {
    ::SetStdHandle(STD_INPUT_HANDLE, saved_[0]);
    ::SetStdHandle(STD_OUTPUT_HANDLE, saved_[1]);
    ::SetStdHandle(STD_ERROR_HANDLE, saved_[2]);
  }

 private:
  HANDLE saved_[3];
};

// The null device: a character device that reads as empty and takes any write.
constexpr std::string_view kAllNullDevice =
    "stdin type=2 read=1/0\n"
    "stdout type=2 write=1/23\n"
    "stderr type=2 write=1/23\n";

TEST(RunCommandStatus, UnusableStandardHandlesBecomeTheNullDevice) {
  // A value that is no handle of this process: GetFileType fails on it.
  const HANDLE stale = reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(0x7FF0));
  // Guards the premise: if the value were a real handle, the case would not test an unusable one.
  ASSERT_EQ(::GetFileType(stale), static_cast<DWORD>(FILE_TYPE_UNKNOWN));
  const struct {
    const char* name;
    HANDLE handle;
  } kCases[] = {{"null", nullptr}, {"invalid", INVALID_HANDLE_VALUE}, {"stale", stale}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ScratchFolder scratch;
    const fs::path report = scratch.path() / "std";
    {
      // The same unusable value goes to all three handles, and each must reach the child as the
      // null device.
      StandardHandles unusable(c.handle, c.handle, c.handle);
      ASSERT_EQ(run_command_status(child({"std", utf8_path(report)})), 0u);
    }
    EXPECT_EQ(read_file(report), kAllNullDevice);
  }
}

TEST(RunCommandStatus, PresentStandardHandlesAreInherited) {
  ScratchFolder scratch;
  const fs::path report = scratch.path() / "std";
  const fs::path output = scratch.path() / "output";
  const fs::path input = scratch.write("input", "x");
  // Not inheritable themselves: the child gets inheritable copies.
  const win::UniqueFile out(::CreateFileW(output.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  const win::UniqueFile in(::CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_TRUE(out && in);
  {
    // Standard error is left null so a missing handle falls back to the null device while the
    // other two are inherited.
    StandardHandles files(in.get(), out.get(), nullptr);
    ASSERT_EQ(run_command_status(child({"std", utf8_path(report)})), 0u);
  }
  EXPECT_EQ(read_file(report),
            "stdin type=1 read=1/1\n"
            "stdout type=1 write=1/23\n"
            "stderr type=2 write=1/23\n");
  // The child's stdout line lands in the file this process gave as its standard output.
  EXPECT_EQ(read_file(output), "child writes to stdout\n");
}

TEST(CheckedCommand, RealFileSystem) {
  ScratchFolder scratch;
  // The test program itself: every component exists and none is a link.
  auto own = checked_command(test_child());
  ASSERT_TRUE(own.has_value()) << own.error().display_text();
  // The command checked_command returns runs like any other, and arg calls chain.
  EXPECT_EQ(run_command_status(own->arg("exit").arg("7")), 7u);

  // The path resolves back to a real folder, yet the ".." component alone makes checked_command
  // reject it.
  const fs::path dotted = scratch.path() / ".." / scratch.path().filename() / "x.exe";
  ASSERT_FALSE(checked_command(dotted).has_value());
  EXPECT_EQ(checked_command(dotted).error().kind, ExecutablePathError::Kind::ParentDirectoryReference);

  // A missing program passes the check and fails when it is started.
  const auto missing = checked_command(scratch.path() / "app" / "Vantile.exe");
  ASSERT_TRUE(missing.has_value());
  // The "app" folder is missing too, so the start fails with ERROR_PATH_NOT_FOUND rather than the
  // ERROR_FILE_NOT_FOUND of a missing file in an existing folder.
  EXPECT_EQ(run_command_status(*missing), std::unexpected(DWORD{ERROR_PATH_NOT_FOUND}));
}

TEST(QueryFileAttributeTag, ReadsTheEntryItself) {
  ScratchFolder scratch;
  const auto directory = query_file_attribute_tag(scratch.path());
  ASSERT_TRUE(directory.has_value());
  EXPECT_NE(directory->attributes & FILE_ATTRIBUTE_DIRECTORY, 0u);
  // The scratch folder is a plain directory, so it carries no name-surrogate tag.
  EXPECT_FALSE(is_name_surrogate(*directory));
  // A path that does not exist yields nullopt.
  EXPECT_EQ(query_file_attribute_tag(scratch.path() / "absent"), std::nullopt);
}

}  // namespace
}  // namespace vantile::installer
