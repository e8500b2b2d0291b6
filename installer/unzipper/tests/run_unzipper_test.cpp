// The program on the host's own file system: exit codes, the "Error: "
// line on standard error and the records on standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "installer/unzipper/run_unzipper.h"
#include "testing/cpp/scratch_folder.h"
#include "zip_builder.h"

namespace vantile::unzipper {
namespace {

namespace fs = std::filesystem;

// What one call of run_unzipper left behind: its return value and everything it printed on each
// stream.
struct Outcome {
  int exit_code;
  std::string out;
  std::string err;
};

// Each test gets a scratch folder holding the target "t" and runs with that folder as the current
// directory, since the program refuses a target that is not below it.
class RunUnzipper : public ::testing::Test {
 protected:
  RunUnzipper() {
    fs::create_directories(root() / "t");
    previous_ = fs::current_path();
    fs::current_path(root());
  }
  // The destructor body runs before the members are destroyed, so the old directory is current
  // again before scratch_ goes away.
  ~RunUnzipper() override { fs::current_path(previous_); }

  void write_archive(const testing::ArchiveLayout& layout) { scratch_.write("a.zip", testing::build_zip(layout)); }

  // Both streams are captured around the single call, so out and err hold only this run's output.
  Outcome run(std::vector<std::string> command_line) {
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    const int code = run_unzipper(command_line, native_file_system());
    std::string out = ::testing::internal::GetCapturedStdout();
    std::string err = ::testing::internal::GetCapturedStderr();
    return {code, out, err};
  }

  const fs::path& root() const { return scratch_.path(); }
  std::string archive() const { return (root() / "a.zip").string(); }
  std::string target() const { return (root() / "t").string(); }

  vantile::testing::ScratchFolder scratch_;
  fs::path previous_;
};

TEST_F(RunUnzipper, ExtractsAndLogsEachEntryOnStandardOutput) {
  // The second entry's ".." climbs out of the target; the run still succeeds, and nothing lands
  // beside the target.
  write_archive({.entries = {{.name = "d/f.txt", .data = "hello"}, {.name = "../escape.txt", .data = "no"}}});
  const Outcome r = run({"unzipper", "-a", archive(), "-t", target()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(scratch_.read("t/d/f.txt"), "hello");
  EXPECT_FALSE(fs::exists(root() / "escape.txt"));
  EXPECT_NE(r.out.find(" INFO main          [installer/unzipper/extract_archive.cpp:"), std::string::npos) << r.out;
  // Messages keep their "{:?}" placeholders as literal text and add key: value fields; the output
  // path is the target joined with "/" and the entry name.
  EXPECT_NE(r.out.find("] Extracted: {:?}, outpath: \"" + target() + "/d/f.txt\"\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("] Successfully extracted {:?} to {:?}, archive_path: \"" + archive() + "\", target_dir: \"" +
                       target() + "\"\n"),
            std::string::npos)
      << r.out;
}

TEST_F(RunUnzipper, ReportsFailuresAsOneErrorLineAndAnExitCode) {
  write_archive({.entries = {{.name = "c.txt", .data = "data", .declared_crc = 1}}});
  const struct {
    std::vector<std::string> command_line;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"unzipper", "-a", "missing.zip", "-t", target()}, 1, "Error: Archive file not found: \"missing.zip\"\n"},
      {{"unzipper", "-a", archive(), "-t", "t"}, 3,
       "Error: Target directory is not a child of the current directory: \"t\" is not a child of \"" +
           root().string() + "\"\n"},
      {{"unzipper", "-a", archive(), "-t", target()}, 4, "Error: Invalid checksum\n"},
  };
  // The cases share one archive and run in order; only the last gets as far as writing "t/c.txt".
  for (const auto& c : cases) {
    const Outcome r = run(c.command_line);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_EQ(r.err, c.err);
  }
  EXPECT_EQ(scratch_.read("t/c.txt"), "data");  // written in full before the check failed
}

// Usage goes to standard output with exit code 0; a missing required option gives exit code 2, the
// message on standard error and nothing on standard output.
TEST_F(RunUnzipper, CommandLineHelpAndErrorsComeFromTheParser) {
  const Outcome help = run({"unzipper", "--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: unzipper"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Outcome missing = run({"unzipper", "-a", archive()});
  EXPECT_EQ(missing.exit_code, 2);
  EXPECT_EQ(missing.out, "");
  EXPECT_NE(missing.err.find("--target is required"), std::string::npos) << missing.err;
}

}  // namespace
}  // namespace vantile::unzipper
