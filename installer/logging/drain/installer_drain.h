#pragma once

// The logging thread's side of the installer log: level filter, then a
// non-blocking send of the rendered record into the channel. A record that
// finds the channel full is dropped and counted; the count is reported by an
// Error record (pair "count") in front of the next record that finds room,
// or in front of the finish message when no record follows (LoggingGuard).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "installer/logging/drain/log_channel.h"
#include "vantile/events/logger_handle.h"

namespace vantile::logging {

// The overflow notice: the channel drain's name, then what happened.
inline constexpr std::string_view kOverflowMessage =
    "INSTALLER_LOGGER: logger dropped messages due to channel overflow";

// Queues, without waiting, the Error record that reports `dropped` records.
LogChannel::SendResult send_overflow_notice(LogChannel& channel, std::size_t dropped,
                                            const events::LoggerPairs& logger_pairs);

class InstallerDrain final : public events::Drain {
 public:
  // Keeps records whose level index is below filter_level (5: all but Trace).
  InstallerDrain(std::shared_ptr<LogChannel> channel, std::uint8_t filter_level);

  // Runs on the logging thread; never waits and never fails.
  void log(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) override;
  bool is_enabled(events::LogLevel level) const override { return events::level_index(level) < 5; }

  // Messages waiting for the drain thread (approximate).
  std::size_t queued() const noexcept { return channel_->queued(); }

 private:
  void report_drops(const events::LoggerPairs& logger_pairs);
  void send(const events::LogRecord& record, const events::LoggerPairs& logger_pairs);

  std::shared_ptr<LogChannel> channel_;
  const std::uint8_t filter_level_;
};

}  // namespace vantile::logging
