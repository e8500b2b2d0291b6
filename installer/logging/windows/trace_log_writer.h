#pragma once

// The trace log files: the bootstrap's trace lines as plain text, written
// straight through (no buffer, no compression) into "vnt_trace_" files in
// the log folder. A file is opened on the first line, moves on to a new one
// at 5 MiB (a line is never split) and gets its final name at finish().
//
// Used by the trace ingestor's worker thread only.

#include <expected>
#include <filesystem>
#include <optional>
#include <string_view>

#include "installer/logging/writer/log_file_system.h"
#include "installer/logging/writer/pending_log_file.h"

namespace vantile::logging {

class TraceLogWriter {
 public:
  explicit TraceLogWriter(std::filesystem::path folder, LogFileSystem& fs = system_log_file_system());
  ~TraceLogWriter() { finish(); }
  TraceLogWriter(const TraceLogWriter&) = delete;
  TraceLogWriter& operator=(const TraceLogWriter&) = delete;

  // Appends one whole line. On failure the line is lost; the next line
  // tries again, creating a file first if none is pending.
  std::expected<void, IoError> append(std::string_view line);

  // Gives the pending file its final name. A failure is logged
  // ("[TraceIngestor] failed to finalize trace log file") and the file keeps
  // its "~" name. Later calls do nothing until a new line arrives.
  void finish();

 private:
  std::filesystem::path folder_;
  LogFileSystem& fs_;
  std::optional<PendingLogFile> pending_;
};

}  // namespace vantile::logging
