/*
 * Compresses installer log text chunk by chunk and appends each finished chunk to a rotating
 * pending file through append_with_rotation, giving the last file its final name when the writer
 * is destroyed. write feeds the encoder in pieces and decides after each piece whether the chunk
 * ends. finish_chunk drains the encoder, appends the result and resets the encoder for the next
 * chunk. The encoder and the optional pending file are the state these steps share, and each
 * failure becomes one line on standard error rather than stopping the writer.
 */
#include "installer/logging/writer/log_writer.h"

#include <algorithm>

#include <fmt/format.h>

#include "installer/logging/writer/log_file_name.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::logging {

void report_log_writer_failure(std::string_view what, const IoError& error) {
  // Writes directly to standard error through the platform call, not through the log itself.
  platform::write_standard_stream(platform::StandardStream::error,
                                  fmt::format("installer logging: failed to {}: {}\n", what, error.text));
}

LogWriter::LogWriter(std::filesystem::path folder, FlushFlag flush_flag, ChunkCallback on_chunk_written,
                     LogFileSystem& fs)
    : folder_(std::move(folder)),
      fs_(fs),
      flush_flag_(std::move(flush_flag)),
      on_chunk_written_(std::move(on_chunk_written)) {}

LogWriter::~LogWriter() {
  // Finishing first appends the last chunk to the file that finalize_pending then renames; it also
  // runs the callback once more even when nothing was buffered.
  finish_chunk();
  if (auto finalized = finalize_pending(pending_); !finalized)
    report_log_writer_failure("finalize log file", finalized.error());
}

std::expected<std::size_t, IoError> LogWriter::write(std::string_view bytes) {
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  for (std::size_t offset = 0; offset < bytes.size(); offset += kPieceSize) {
    // Example: 2.5 MiB of input gives pieces of 1 MiB, 1 MiB and 0.5 MiB, with a chunk check after
    // each.
    const ByteView piece(data + offset, std::min(kPieceSize, bytes.size() - offset));
    if (auto taken = encoder_.write(piece); !taken) {
      report_log_writer_failure("write to compressor", taken.error());
      return std::unexpected(std::move(taken.error()));
    }
    // The flag is read first so the common case costs no atomic write.
    if (flush_flag_ && flush_flag_->load(std::memory_order_relaxed) &&
        flush_flag_->exchange(false, std::memory_order_acq_rel))
      finish_chunk();
    else if (encoder_.size_estimate() > kChunkSize)
      finish_chunk();
  }
  // The full size is returned even when an append inside finish_chunk failed; only encoder errors
  // reach the caller.
  return bytes.size();
}

void LogWriter::finish_chunk() {
  if (encoder_.empty()) {
    if (on_chunk_written_) on_chunk_written_();
    return;
  }
  auto chunk = encoder_.finish();
  if (!chunk) {
    report_log_writer_failure("finish compressed buffer", chunk.error());
    // The encoder is reset so the next write starts a fresh stream; the callback is not run on
    // this path.
    encoder_.reset();
    return;
  }
  if (!chunk->empty()) {
    if (auto appended = append_with_rotation(fs_, folder_, kInstallerLogPrefix, pending_, *chunk); !appended)
      report_log_writer_failure("append to log file", appended.error());
  }
  encoder_.reset();
  if (on_chunk_written_) on_chunk_written_();
}

}  // namespace vantile::logging
