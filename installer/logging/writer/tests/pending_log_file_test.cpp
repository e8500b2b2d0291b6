/*
 * Tests PendingLogFile and append_with_rotation on a scripted file system with a fixed clock and
 * fixed random pairs, so file names are predictable: the first suffix is 3fa2-6760c9b1, the second
 * 0007-6760c9b1. Cases cover the 5 MiB rotation rule, the choice of counter for taken temporary
 * and final names, and what stays pending after failed creations, renames, writes and truncations.
 * Where the final counter is 1, the final name is the temporary one without its leading "~".
 */
#include <gtest/gtest.h>

#include "installer/logging/writer/log_file_name.h"
#include "installer/logging/writer/pending_log_file.h"
#include "installer/logging/writer/tests/scripted_file_system.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using testing::ScriptedFileSystem;
using vantile::testing::ScratchFolder;

ByteView bytes_of(const std::string& text) {
  return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

class PendingLogFileTest : public ::testing::Test {
 protected:
  PendingLogFileTest() {
    fs.fixed_time = 0x6760c9b1;
    // Each create takes the next pair, so successive files get 3fa2, 0007 and then 1234 with the
    // same time.
    fs.randoms = {{0x3f, 0xa2}, {0x00, 0x07}, {0x12, 0x34}};
  }
  ScratchFolder folder;
  ScriptedFileSystem fs;
};

TEST(LogFileRotation, FollowsTheFiveMebibyteRule) {
  const struct {
    std::uint64_t written, incoming;
    bool rotate;
  } kCases[] = {
      {0, 20'000'000, false},        // an empty file takes anything
      {5'242'870, 10, false},        // exactly 5 MiB after the write
      {5'242'870, 11, true},         // one byte over
      {5'242'000, 1'000, true},
      {5'242'000, 880, false},
      {5'242'879, 0, false},         // still below 5 MiB
      {5'242'880, 0, true},          // full already
      {20'000'000, 1, true},         // an oversized first chunk is followed by a new file
  };
  // Worked cases: 5'242'870 + 10 is exactly 5'242'880 and stays; 5'242'879 + 0 is below the limit;
  // 5'242'880 is already full and rotates even with nothing incoming.
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << c.written << " + " << c.incoming);
    EXPECT_EQ(must_rotate(c.written, c.incoming), c.rotate);
  }
}

TEST_F(PendingLogFileTest, TakesTheNextCounterWhenTheTemporaryNameIsTaken) {
  // The first name is taken, so create tries counter 2 with the same suffix rather than drawing a
  // new one.
  folder.write("~1-3fa2-6760c9b1", "taken");
  auto file = PendingLogFile::create(fs, folder.path(), kInstallerLogPrefix);
  ASSERT_TRUE(file) << file.error().text;
  EXPECT_EQ(file->path().filename(), "~2-3fa2-6760c9b1");
  EXPECT_EQ(file->written(), 0u);
}

TEST_F(PendingLogFileTest, FinalizesUnderTheFirstFreeFinalName) {
  // Only final counter 1 is taken, so the temporary name still uses 1 while finalize moves on to
  // 2.
  folder.write("vnt_trace_1-3fa2-6760c9b1", "taken");
  auto file = PendingLogFile::create(fs, folder.path(), "vnt_trace_");
  ASSERT_TRUE(file);
  EXPECT_EQ(file->path().filename(), "~vnt_trace_1-3fa2-6760c9b1");
  ASSERT_TRUE(file->append(bytes_of("line\r\n")));
  EXPECT_EQ(file->written(), 6u);
  // finalize is rvalue-qualified, so the object is passed with std::move.
  ASSERT_TRUE(std::move(*file).finalize());
  EXPECT_EQ(folder.file_names(),
            (std::vector<std::string>{"vnt_trace_1-3fa2-6760c9b1", "vnt_trace_2-3fa2-6760c9b1"}));
  EXPECT_EQ(folder.read("vnt_trace_2-3fa2-6760c9b1"), "line\r\n");
}

TEST_F(PendingLogFileTest, AFailedRenameLeavesTheTemporaryName) {
  auto file = PendingLogFile::create(fs, folder.path(), kInstallerLogPrefix);
  ASSERT_TRUE(file);
  fs.failing_renames = 1;
  auto finalized = std::move(*file).finalize();
  ASSERT_FALSE(finalized);
  EXPECT_EQ(finalized.error().text, ScriptedFileSystem::injected_error().text);
  // The failed rename leaves the file in place under its "~" name.
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{"~1-3fa2-6760c9b1"});
}

TEST_F(PendingLogFileTest, AnyOtherCreationFailureIsReturned) {
  fs.failing_creations = 1;
  auto file = PendingLogFile::create(fs, folder.path(), kInstallerLogPrefix);
  ASSERT_FALSE(file);
  // The scripted error's os_code comes back unchanged, and no file is left behind.
  EXPECT_EQ(file.error().os_code, 5);
  EXPECT_TRUE(folder.file_names().empty());
}

TEST_F(PendingLogFileTest, RotatesAtTheBoundaryIntoAFileWithAFreshSuffix) {
  std::optional<PendingLogFile> pending;
  const std::string big(5'242'870, 'x');
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "vnt_trace_", pending, bytes_of(big)));
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "vnt_trace_", pending, bytes_of(std::string(10, 'y'))));
  EXPECT_EQ(pending->written(), 5'242'880u);
  // The first file holds exactly 5'242'880 bytes, so the 11-byte append rotates into a new file
  // that takes the second random pair.
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "vnt_trace_", pending, bytes_of(std::string(11, 'z'))));
  EXPECT_EQ(pending->written(), 11u);
  EXPECT_EQ(pending->path().filename(), "~vnt_trace_1-0007-6760c9b1");
  ASSERT_TRUE(std::move(*pending).finalize());

  // Both counters start from 1: the suffixes keep the names apart.
  EXPECT_EQ(folder.file_names(),
            (std::vector<std::string>{"vnt_trace_1-0007-6760c9b1", "vnt_trace_1-3fa2-6760c9b1"}));
  EXPECT_EQ(folder.read("vnt_trace_1-3fa2-6760c9b1"), big + std::string(10, 'y'));
  EXPECT_EQ(folder.read("vnt_trace_1-0007-6760c9b1"), std::string(11, 'z'));
}

TEST_F(PendingLogFileTest, AfterAFailedCreationTheNextAppendCreatesAgain) {
  std::optional<PendingLogFile> pending;
  fs.failing_creations = 1;
  // With an empty prefix the names are just counter and suffix, as kInstallerLogPrefix gives.
  EXPECT_FALSE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("lost")));
  // No file is pending after the failed creation, so the next append tries to create again.
  EXPECT_FALSE(pending);
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("kept")));
  EXPECT_EQ(pending->written(), 4u);
}

TEST_F(PendingLogFileTest, AFailedRotationLeavesNoFilePending) {
  std::optional<PendingLogFile> pending;
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of(std::string(5'242'880, 'a'))));
  fs.failing_renames = 1;
  // The full file must rotate and its rename fails; the error is returned and nothing stays
  // pending, so the next append starts a fresh file.
  EXPECT_FALSE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("b")));
  EXPECT_FALSE(pending);
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("c")));
  EXPECT_EQ(pending->written(), 1u);
}

TEST_F(PendingLogFileTest, AFailedWriteKeepsTheFileAndItsCount) {
  // 0, 3 and 5 bytes of the 6-byte second append reach disk before each failure; in every case
  // append cuts back to 5.
  for (const std::size_t torn : {0u, 3u, 5u}) {
    SCOPED_TRACE(::testing::Message() << torn << " bytes of the failed write on disk");
    std::optional<PendingLogFile> pending;
    ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("first")));
    fs.failing_writes = 1;
    fs.failed_write_keeps = torn;
    EXPECT_FALSE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("second")));
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->written(), 5u);
    // The next append follows the last whole one, not the torn bytes.
    ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("third")));
    EXPECT_EQ(pending->written(), 10u);
    const auto name = pending->path().filename().string();
    ASSERT_TRUE(std::move(*pending).finalize());
    EXPECT_EQ(folder.read(name.substr(1)), "firstthird");
  }
  // One file per loop pass, each using the next random pair, so three creations in all.
  EXPECT_EQ(fs.created.size(), 3u);
}

TEST_F(PendingLogFileTest, ATornFileThatCannotBeCutBackEndsThereAndTheNextAppendOpensANewOne) {
  std::optional<PendingLogFile> pending;
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("first")));
  fs.failing_writes = 1;
  fs.failed_write_keeps = 3;
  // Truncation also fails, so the file keeps "first" plus the torn "sec" and is marked not whole.
  fs.failing_truncations = 1;
  EXPECT_FALSE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("second")));
  ASSERT_TRUE(pending);
  EXPECT_FALSE(pending->whole());
  // A file that is not whole is finalized before the next append, so "third" goes into a new file
  // with the second suffix.
  ASSERT_TRUE(append_with_rotation(fs, folder.path(), "", pending, bytes_of("third")));
  EXPECT_TRUE(pending->whole());
  EXPECT_EQ(pending->written(), 5u);
  ASSERT_TRUE(std::move(*pending).finalize());
  // The torn file keeps its bytes as written: five whole ones, then the three torn ones.
  EXPECT_EQ(folder.read("1-3fa2-6760c9b1"), "firstsec");
  EXPECT_EQ(folder.read("1-0007-6760c9b1"), "third");
}

}  // namespace
}  // namespace vantile::logging
