/*
 * Runs on the drain thread. Each queued record becomes one line in a reused buffer and goes to the
 * writer in a single call. Writer errors and exceptions both end at standard error, which keeps
 * write noexcept and lets the drain loop go on.
 */
#include "installer/logging/drain/log_file_drain.h"

#include <fmt/format.h>

#include "vantile/events/event_line.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::logging {

void append_log_file_line(events::TextBuffer& out, const platform::LocalTime& time, const QueuedRecord& record) {
  // The time is taken when the drain writes the line, not when the record was sent. Records that
  // waited in the channel therefore show later times.
  events::append_month_day_time(out, time);
  out.push_back(' ');
  events::append(out, events::short_level_name(record.level));
  out.push_back(' ');
  events::append(out, record.text);
  out.push_back('\n');
}

LogFileDrain::LogFileDrain(std::filesystem::path folder, FlushFlag flush_flag, ChunkCallback on_chunk_written,
                           LogFileSystem& fs)
    : writer_(std::move(folder), std::move(flush_flag), std::move(on_chunk_written), fs) {}

void LogFileDrain::write(const QueuedRecord& record) noexcept {
  try {
    // Cleared rather than recreated, so the buffer keeps its storage between records.
    line_.clear();
    append_log_file_line(line_, platform::local_time_now(), record);
    if (auto written = writer_.write(std::string_view(line_.data(), line_.size())); !written)
      platform::write_standard_stream(platform::StandardStream::error,
                                      fmt::format("installer log drain error: {}\n", written.error().text));
  } catch (const std::exception& failure) {
    platform::write_standard_stream(platform::StandardStream::error,
                                    fmt::format("installer log drain error: {}\n", failure.what()));
  }
}

}  // namespace vantile::logging
