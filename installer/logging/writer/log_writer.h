#pragma once

// The byte sink of the installer log. Text arrives on the drain thread,
// is compressed chunk by chunk (one complete zlib stream per chunk of about
// 1 MiB compressed) and each finished chunk is appended to the pending log
// file, which moves on to a new file at 5 MiB and gets its final name when
// the writer is destroyed. No file exists until a chunk with data is done.
//
// Failures never stop the writer: each is one "installer logging: failed to
// ..." line on standard error, and the chunk concerned is lost.
//
// Used by one thread only. The flush flag may be set by any thread.

#include <atomic>
#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "installer/logging/writer/chunk_encoder.h"
#include "installer/logging/writer/log_file_system.h"
#include "installer/logging/writer/pending_log_file.h"

namespace vantile::logging {

using FlushFlag = std::shared_ptr<std::atomic<bool>>;
using ChunkCallback = std::function<void()>;

class LogWriter {
 public:
  static constexpr std::size_t kPieceSize = 0x100000;
  static constexpr std::size_t kChunkSize = 0x100000;

  // Opens no file. on_chunk_written, when given, runs on the writer's thread
  // after every chunk that was finished (written or not) and once at the end.
  LogWriter(std::filesystem::path folder, FlushFlag flush_flag, ChunkCallback on_chunk_written,
            LogFileSystem& fs = system_log_file_system());
  // Finishes the last chunk and gives the file its final name.
  ~LogWriter();
  LogWriter(const LogWriter&) = delete;
  LogWriter& operator=(const LogWriter&) = delete;

  // Takes all bytes, in pieces of at most 1 MiB; after each piece the chunk
  // is finished when a flush was requested or it passed 1 MiB. Only a
  // compressor failure is returned (and reported).
  std::expected<std::size_t, IoError> write(std::string_view bytes);

  // Bytes are never pushed to the file by a flush.
  void flush() noexcept {}

  // Ends the current chunk and appends it to the log file (see the header
  // comment); a chunk that took no byte only runs on_chunk_written.
  void finish_chunk();

 private:
  std::filesystem::path folder_;
  LogFileSystem& fs_;
  ChunkEncoder encoder_;
  std::optional<PendingLogFile> pending_;
  FlushFlag flush_flag_;
  ChunkCallback on_chunk_written_;
};

// Reports a writer failure: "installer logging: failed to <what>: <text>".
void report_log_writer_failure(std::string_view what, const IoError& error);

}  // namespace vantile::logging
