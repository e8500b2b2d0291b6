/*
 * Implements the logging thread's send path. Each record that passes the level filter is rendered
 * straight into a channel cell. If drops are pending, their count is first queued as an Error
 * notice ahead of the record. Sends are never retried here: a full channel only raises the drop
 * count, and a closed one prints a line on standard error.
 */
#include "installer/logging/drain/installer_drain.h"

#include "vantile/events/event_line.h"
#include "vantile/events/log.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::logging {

namespace {

constexpr events::LogLocation kOverflowLocation = events::make_log_location("logging::drain");

}  // namespace

LogChannel::SendResult send_overflow_notice(LogChannel& channel, std::size_t dropped,
                                            const events::LoggerPairs& logger_pairs) {
  const events::KeyValue count[] = {events::kv("count", dropped)};
  const events::LogRecord notice{kOverflowLocation, {}, events::LogLevel::Error, kOverflowMessage, count};
  return channel.try_send_record(notice.level, notice.location, [&](events::TextBuffer& text) {
    events::append_message_and_pairs(text, notice, logger_pairs);
  });
}

InstallerDrain::InstallerDrain(std::shared_ptr<LogChannel> channel, std::uint8_t filter_level)
    : channel_(std::move(channel)), filter_level_(filter_level) {}

void InstallerDrain::log(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) {
  // Records whose level index reaches filter_level are discarded before the channel is touched.
  if (events::level_index(record.level) >= filter_level_) return;
  // Read first: the common case costs no atomic write on a shared line.
  if (channel_->has_dropped()) report_drops(logger_pairs);
  send(record, logger_pairs);
}

void InstallerDrain::report_drops(const events::LoggerPairs& logger_pairs) {
  // take_dropped zeroes the count atomically. When several logging threads see has_dropped at
  // once, only one gets a nonzero count and sends the notice; the rest return here.
  const std::size_t dropped = channel_->take_dropped();
  if (dropped == 0) return;
  // The notice that found no room counts as dropped too.
  if (send_overflow_notice(*channel_, dropped, logger_pairs) == LogChannel::SendResult::full)
    channel_->count_dropped(dropped + 1);
}

void InstallerDrain::send(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) {
  const auto sent = channel_->try_send_record(record.level, record.location, [&](events::TextBuffer& text) {
    events::append_message_and_pairs(text, record, logger_pairs);
  });
  switch (sent) {
    case LogChannel::SendResult::sent:
      return;
    // The record is lost but counted, so the next record that finds room carries a notice for it.
    case LogChannel::SendResult::full:
      channel_->count_dropped(1);
      return;
    // The drain thread has stopped receiving, so the record is lost and is not counted in any
    // notice.
    case LogChannel::SendResult::closed:
      platform::write_standard_stream(platform::StandardStream::error,
                                      "installer log drain error: the drain thread has ended\n");
      return;
  }
}

}  // namespace vantile::logging
