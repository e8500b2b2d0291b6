/*
 * Tests the trace log writer against a scripted file system with a fixed time and fixed random
 * bytes. It checks file names, content, rotation at 5 MiB, recovery after failed creations and
 * writes, and a failed finalization.
 */
#include <gtest/gtest.h>

#include "installer/logging/windows/trace_log_writer.h"
#include "installer/logging/writer/tests/scripted_file_system.h"
#include "testing/cpp/scratch_folder.h"
#include "vantile/events/log.h"
#include "vantile/events/testing/recording_drain.h"

namespace vantile::logging {
namespace {

using testing::ScriptedFileSystem;
using vantile::testing::ScratchFolder;

class TraceLogWriterTest : public ::testing::Test {
 protected:
  TraceLogWriterTest() {
    // With this time and the first random pair, the first file's suffix is 3fa2-6760c9b1; a second
    // file takes the next pair and gets 0007-6760c9b1.
    fs.fixed_time = 0x6760c9b1;
    fs.randoms = {{0x3f, 0xa2}, {0x00, 0x07}};
  }
  ScratchFolder folder;
  ScriptedFileSystem fs;
};

TEST_F(TraceLogWriterTest, NoLineNoFile) {
  TraceLogWriter writer(folder.path(), fs);
  // An empty line succeeds without creating a file, so finish() has nothing to rename.
  EXPECT_TRUE(writer.append(""));
  writer.finish();
  EXPECT_TRUE(folder.file_names().empty());
}

TEST_F(TraceLogWriterTest, LinesAreOnDiskAsSoonAsAppendReturns) {
  TraceLogWriter writer(folder.path(), fs);
  ASSERT_TRUE(writer.append("(1a2b): abc\r\n"));
  ASSERT_TRUE(writer.append("(0): \r\n"));
  // Before finish() the file carries the "~" temporary name.
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{"~vnt_trace_1-3fa2-6760c9b1"});
#ifndef _WIN32
  // Windows refuses other readers while the file is open (see the writer's
  // Windows file test); elsewhere the lines can be read back right away.
  EXPECT_EQ(folder.read("~vnt_trace_1-3fa2-6760c9b1"), "(1a2b): abc\r\n(0): \r\n");
#endif
  writer.finish();
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{"vnt_trace_1-3fa2-6760c9b1"});
  EXPECT_EQ(folder.read("vnt_trace_1-3fa2-6760c9b1"), "(1a2b): abc\r\n(0): \r\n");
}

TEST_F(TraceLogWriterTest, RotatesBeforeALineThatWouldPassFiveMebibytes) {
  TraceLogWriter writer(folder.path(), fs);
  // 5,242,870 bytes plus the 10 below make 5,242,880, exactly 5 MiB, which is still allowed. The
  // 11-byte line would pass that size, so it goes whole into a second file.
  const std::string filler(5'242'870, 'f');
  ASSERT_TRUE(writer.append(filler));
  ASSERT_TRUE(writer.append(std::string(10, 'a')));  // exactly 5 MiB: stays
  ASSERT_TRUE(writer.append(std::string(11, 'b')));  // moves on, whole
  writer.finish();
  EXPECT_EQ(folder.file_names(),
            (std::vector<std::string>{"vnt_trace_1-0007-6760c9b1", "vnt_trace_1-3fa2-6760c9b1"}));
  EXPECT_EQ(folder.read("vnt_trace_1-3fa2-6760c9b1").size(), 5'242'880u);
  EXPECT_EQ(folder.read("vnt_trace_1-0007-6760c9b1"), std::string(11, 'b'));
}

TEST_F(TraceLogWriterTest, AFailedLineIsLostAndTheNextOneTriesAgain) {
  TraceLogWriter writer(folder.path(), fs);
  // The first file creation fails, so the first line is reported lost; the next append creates the
  // file.
  fs.failing_creations = 1;
  EXPECT_FALSE(writer.append("lost\r\n"));
  EXPECT_TRUE(writer.append("kept\r\n"));
  writer.finish();
  ASSERT_EQ(folder.file_names().size(), 1u);
  EXPECT_EQ(folder.read(folder.file_names()[0]), "kept\r\n");
}

TEST_F(TraceLogWriterTest, ALineTornByAFailedWriteDoesNotMergeWithTheNext) {
  TraceLogWriter writer(folder.path(), fs);
  ASSERT_TRUE(writer.append("(1): kept\r\n"));
  fs.failing_writes = 1;
  // The failing write puts 5 bytes down before it fails. The expected content shows that those
  // bytes are gone before the next line is written.
  fs.failed_write_keeps = 5;
  EXPECT_FALSE(writer.append("(2): torn\r\n"));
  ASSERT_TRUE(writer.append("(3): next\r\n"));
  writer.finish();
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{"vnt_trace_1-3fa2-6760c9b1"});
  EXPECT_EQ(folder.read("vnt_trace_1-3fa2-6760c9b1"), "(1): kept\r\n(3): next\r\n");
}

TEST_F(TraceLogWriterTest, AFailedFinalizationIsLoggedAndTheFileKeepsItsTemporaryName) {
  auto drain = std::make_shared<events::testing::RecordingDrain>();
  // The drain records what the writer logs on this thread inside the scope.
  events::LOGGER.scope(&itl::CopierRegistry::current_thread, events::LoggerHandle(drain), [&] {
    TraceLogWriter writer(folder.path(), fs);
    ASSERT_TRUE(writer.append("line\r\n"));
    // The rename at finish() fails, so one error entry is logged and the "~" name stays.
    fs.failing_renames = 1;
    writer.finish();
  });
  const auto entries = drain->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].module + " " + std::string(events::short_level_name(entries[0].level)) + " " + entries[0].text,
            "logging::windows ERRO [TraceIngestor] failed to finalize trace log file, error: " +
                ScriptedFileSystem::injected_error().text);
  EXPECT_EQ(folder.file_names(), std::vector<std::string>{"~vnt_trace_1-3fa2-6760c9b1"});
}

}  // namespace
}  // namespace vantile::logging
