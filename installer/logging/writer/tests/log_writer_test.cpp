/*
 * Drives LogWriter against a scripted file system in a scratch folder and checks what lands on
 * disk by inflating each file's zlib streams. The fixture counts on_chunk_written calls and shares
 * the flush flag with the writer, so a test can request a chunk end. ScriptedFileSystem lets a
 * test make the next creation, write or rename fail, and it records renames. Failure tests capture
 * standard error, expect exactly one report line, and then read the files to see which chunk was
 * lost.
 */
#include <gtest/gtest.h>

#include <random>

#include "installer/logging/writer/log_writer.h"
#include "installer/logging/writer/tests/scripted_file_system.h"
#include "installer/logging/writer/tests/zlib_streams.h"
#include "testing/cpp/captured_stream.h"
#include "testing/cpp/scratch_folder.h"

namespace vantile::logging {
namespace {

using testing::inflate_all;
using testing::inflate_streams;
using testing::ScriptedFileSystem;
using vantile::testing::CapturedStream;
using vantile::testing::ScratchFolder;

// Lines of random words and numbers: they compress about as badly as real
// log text with paths and identifiers in it.
std::string high_entropy_lines(std::size_t bytes, unsigned seed) {
  static constexpr const char* kWords[] = {"install", "folder", "archive", "extract", "client",  "registry",
                                           "mutex",   "upload", "chunk",   "stream",  "Program", "Files"};
  // A fixed seed gives the same text on every run.
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < bytes) {
    text += kWords[random() % std::size(kWords)];
    text += ' ';
    text += std::to_string(random());
    text += random() % 5 == 0 ? "\n" : " ";
  }
  // The text must end in a newline, because the rotation test finds each line end with find('\n')
  // and would never advance past a final unterminated line.
  text.back() = '\n';
  return text;
}

class LogWriterTest : public ::testing::Test {
 protected:
  std::unique_ptr<LogWriter> make_writer() {
    // The callback counts finished chunks, including the one reported at destruction.
    return std::make_unique<LogWriter>(folder.path(), flush_flag, [this] { ++chunks_done; }, fs);
  }
  // The finished files' contents in the order they were created.
  std::vector<std::string> files_in_creation_order() {
    std::vector<std::string> contents;
    // Only one file is pending at a time and each is renamed once, when it is finalized, so rename
    // order is creation order.
    for (const auto& [from, to] : fs.renamed) contents.push_back(folder.read(to.filename().string()));
    return contents;
  }

  ScratchFolder folder;
  ScriptedFileSystem fs;
  FlushFlag flush_flag = std::make_shared<std::atomic<bool>>(false);
  int chunks_done = 0;
};

TEST_F(LogWriterTest, WritingNothingLeavesNoFileButReportsTheLastChunk) {
  // Destroying at once runs finish_chunk on an empty encoder: no file is created, but the callback
  // still runs once.
  make_writer().reset();
  EXPECT_TRUE(folder.file_names().empty());
  EXPECT_EQ(chunks_done, 1);
}

TEST_F(LogWriterTest, StreamsDecompressOneByOneToExactlyTheLinesWrittenEvenWhenSplitMidLine) {
  const std::string lines = "Jan 07 09:05:03.042 INFO starting\nJan 07 09:05:03.043 ERRO failed, code: 5\n";
  auto writer = make_writer();
  ASSERT_TRUE(writer->write(lines.substr(0, 20)));
  flush_flag->store(true);  // the chunk ends after the next bytes, inside the first line
  ASSERT_TRUE(writer->write(lines.substr(20, 5)));
  // The exchange that ended the chunk has cleared the flag, and exactly one chunk has been
  // reported.
  EXPECT_FALSE(flush_flag->load());
  EXPECT_EQ(chunks_done, 1);
  ASSERT_TRUE(writer->write(lines.substr(25)));
  // Destruction ends the second chunk, so the single file holds two streams split 25 bytes in.
  writer.reset();

  ASSERT_EQ(folder.file_names().size(), 1u);
  const auto streams = inflate_streams(folder.read(folder.file_names()[0]));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].text, lines.substr(0, 25));
  EXPECT_EQ(streams[1].text, lines.substr(25));
  EXPECT_EQ(chunks_done, 2);
}

TEST_F(LogWriterTest, ChunksEndNearOneMebibyteAndFilesRotateAtFive) {
  // 16 MiB of poorly compressible text is enough to fill more than one 5 MiB file.
  const std::string text = high_entropy_lines(16 << 20, 1);
  auto writer = make_writer();
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t end = text.find('\n', offset) + 1;
    ASSERT_TRUE(writer->write(std::string_view(text).substr(offset, end - offset)));
    offset = end;
  }
  writer.reset();

  const auto files = files_in_creation_order();
  ASSERT_GE(files.size(), 2u);
  std::string joined;
  int streams_seen = 0;
  for (const auto& file : files) {
    EXPECT_LE(file.size(), kLogFileRotationSize);
    const auto streams = inflate_streams(file);
    for (std::size_t i = 0; i < streams.size(); ++i) {
      EXPECT_FALSE(streams[i].text.empty());
      // Each chunk was finished once its compressed size passed 1 MiB, one
      // line at most after it did.
      if (&file != &files.back() || i + 1 < streams.size()) {
        EXPECT_GT(streams[i].compressed_size, LogWriter::kChunkSize - ChunkEncoder::kFrontBufferSize);
        EXPECT_LT(streams[i].compressed_size, LogWriter::kChunkSize + 64 * 1024);
      }
      joined += streams[i].text;
      ++streams_seen;
    }
  }
  // Joining all streams in file order gives back the exact text, so no chunk was lost or reordered
  // across rotations.
  EXPECT_EQ(joined, text);
  EXPECT_EQ(chunks_done, streams_seen);
}

TEST_F(LogWriterTest, AHugeWriteIsCheckedPieceByPiece) {
  // Random bytes barely compress, so checking after each 1 MiB piece ends chunks within the single
  // 3 MiB write.
  std::string random_bytes(3 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : random_bytes) c = static_cast<char>(random());
  auto writer = make_writer();
  ASSERT_EQ(writer->write(random_bytes).value(), random_bytes.size());
  // Checked only at the end, the whole 3 MiB would have been one chunk.
  EXPECT_GE(chunks_done, 1);
  writer.reset();
  const auto streams = inflate_streams(folder.read(folder.file_names()[0]));
  EXPECT_GE(streams.size(), 2u);
  // Inflating all the streams back to back restores the input exactly.
  EXPECT_EQ(inflate_all(folder.read(folder.file_names()[0])), random_bytes);
}

TEST_F(LogWriterTest, AFailedAppendLosesOnlyThatChunk) {
  CapturedStream stderr_capture(platform::StandardStream::error);
  auto writer = make_writer();
  // The first file creation fails, so the first chunk's append fails and that chunk is dropped;
  // the next chunk creates the file afresh.
  fs.failing_creations = 1;
  ASSERT_TRUE(writer->write("lost line\n"));
  writer->finish_chunk();
  EXPECT_TRUE(folder.file_names().empty());
  ASSERT_TRUE(writer->write("kept line\n"));
  writer.reset();
  EXPECT_EQ(stderr_capture.text(),
            "installer logging: failed to append to log file: " + ScriptedFileSystem::injected_error().text + "\n");
  ASSERT_EQ(folder.file_names().size(), 1u);
  EXPECT_EQ(inflate_all(folder.read(folder.file_names()[0])), "kept line\n");
  EXPECT_EQ(chunks_done, 2) << "a chunk that could not be appended is still reported";
}

TEST_F(LogWriterTest, AChunkTornByAFailedWriteCostsOnlyThatChunk) {
  CapturedStream stderr_capture(platform::StandardStream::error);
  auto writer = make_writer();
  ASSERT_TRUE(writer->write("chunk 1\n"));
  writer->finish_chunk();
  fs.failing_writes = 1;
  // Nine bytes of chunk 2 reach disk before the failure; append cuts them off, so chunk 3 follows
  // chunk 1 in the same file.
  fs.failed_write_keeps = 9;  // half of the chunk, then the disk is full
  ASSERT_TRUE(writer->write("chunk 2 torn\n"));
  writer->finish_chunk();
  ASSERT_TRUE(writer->write("chunk 3, after space came back\n"));
  writer.reset();

  EXPECT_EQ(stderr_capture.text(),
            "installer logging: failed to append to log file: " + ScriptedFileSystem::injected_error().text + "\n");
  // Only one rename, so the failed write did not force a new file.
  ASSERT_EQ(fs.renamed.size(), 1u);
  const auto streams = inflate_streams(folder.read(fs.renamed[0].second.filename().string()));
  ASSERT_EQ(streams.size(), 2u);
  EXPECT_EQ(streams[0].text, "chunk 1\n");
  EXPECT_EQ(streams[1].text, "chunk 3, after space came back\n");
}

TEST_F(LogWriterTest, AFailedFinalizationIsReportedAndTheFileKeepsItsTemporaryName) {
  CapturedStream stderr_capture(platform::StandardStream::error);
  auto writer = make_writer();
  ASSERT_TRUE(writer->write("line\n"));
  // The destructor's rename fails; this is reported as a finalize failure, and the data stays
  // under the temporary "~" name.
  fs.failing_renames = 1;
  writer.reset();
  EXPECT_EQ(stderr_capture.text(),
            "installer logging: failed to finalize log file: " + ScriptedFileSystem::injected_error().text + "\n");
  ASSERT_EQ(folder.file_names().size(), 1u);
  EXPECT_EQ(folder.file_names()[0][0], '~');
}

}  // namespace
}  // namespace vantile::logging
