/*
 * Writes trace lines into rotating "vnt_trace_" files through the shared pending-file helpers and
 * logs a failed finalization.
 */
#include "installer/logging/windows/trace_log_writer.h"

#include "installer/logging/writer/log_file_name.h"
#include "vantile/events/log.h"

namespace vantile::logging {

namespace {

constexpr std::string_view kLogModule = "logging::windows";

}  // namespace

TraceLogWriter::TraceLogWriter(std::filesystem::path folder, LogFileSystem& fs)
    : folder_(std::move(folder)), fs_(fs) {}

std::expected<void, IoError> TraceLogWriter::append(std::string_view line) {
  // Skipping empty lines keeps an empty append from creating a file.
  if (line.empty()) return {};
  const ByteView bytes(reinterpret_cast<const std::uint8_t*>(line.data()), line.size());
  return append_with_rotation(fs_, folder_, kTraceLogPrefix, pending_, bytes);
}

void TraceLogWriter::finish() {
  // finish() returns nothing and also runs from the destructor, so a failure is logged under the
  // module logging::windows.
  if (auto finalized = finalize_pending(pending_); !finalized)
    VANTILE_LOG(Error, kLogModule, "[TraceIngestor] failed to finalize trace log file",
                events::kv("error", finalized.error().text));
}

}  // namespace vantile::logging
