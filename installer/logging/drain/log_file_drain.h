#pragma once

// The drain thread's end of the installer log: one text line per record,
//   "%b %d %H:%M:%S%.3f" local time, " ", short level, " ", message and pairs, "\n"
// handed whole to the compressed log writer. A write failure is reported on
// standard error and the next record is taken as usual.

#include <filesystem>

#include "installer/logging/drain/record_sink.h"
#include "installer/logging/writer/log_writer.h"
#include "vantile/events/log_record.h"
#include "vantile/platform/local_time.h"

namespace vantile::logging {

// Appends the line of a record written at the given local time.
void append_log_file_line(events::TextBuffer& out, const platform::LocalTime& time, const QueuedRecord& record);

class LogFileDrain final : public RecordSink {
 public:
  LogFileDrain(std::filesystem::path folder, FlushFlag flush_flag, ChunkCallback on_chunk_written,
               LogFileSystem& fs = system_log_file_system());

  void write(const QueuedRecord& record) noexcept override;

 private:
  events::TextBuffer line_;
  // Each line goes to the writer in one piece, so a flush request or the
  // chunk size check acts at line ends (a chunk may still end mid-line when
  // a single line is larger than a chunk).
  LogWriter writer_;
};

}  // namespace vantile::logging
