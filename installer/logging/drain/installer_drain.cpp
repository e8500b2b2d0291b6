#include "installer/logging/drain/installer_drain.h"

#include "vantile/events/event_line.h"
#include "vantile/events/log.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::logging {

namespace {

constexpr events::LogLocation kOverflowLocation = events::make_log_location("logging::drain");

}  // namespace

InstallerDrain::InstallerDrain(std::shared_ptr<LogChannel> channel, std::uint8_t filter_level)
    : channel_(std::move(channel)), filter_level_(filter_level) {}

void InstallerDrain::log(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) {
  if (events::level_index(record.level) >= filter_level_) return;
  // Read first: the common case costs no atomic write on a shared line.
  if (dropped_.load(std::memory_order_relaxed) != 0) report_drops(logger_pairs);
  send(record, logger_pairs);
}

void InstallerDrain::report_drops(const events::LoggerPairs& logger_pairs) {
  const std::size_t dropped = dropped_.exchange(0, std::memory_order_relaxed);
  if (dropped == 0) return;
  const events::KeyValue count[] = {events::kv("count", dropped)};
  const events::LogRecord notice{kOverflowLocation, {}, events::LogLevel::Error, kOverflowMessage, count};
  const auto sent = channel_->try_send_record(notice.level, notice.location, [&](events::TextBuffer& text) {
    events::append_message_and_pairs(text, notice, logger_pairs);
  });
  // The notice that found no room counts as dropped too.
  if (sent == LogChannel::SendResult::full) dropped_.fetch_add(dropped + 1, std::memory_order_relaxed);
}

void InstallerDrain::send(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) {
  const auto sent = channel_->try_send_record(record.level, record.location, [&](events::TextBuffer& text) {
    events::append_message_and_pairs(text, record, logger_pairs);
  });
  switch (sent) {
    case LogChannel::SendResult::sent:
      return;
    case LogChannel::SendResult::full:
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return;
    case LogChannel::SendResult::closed:
      platform::write_standard_stream(platform::StandardStream::error,
                                      "installer log drain error: the drain thread has ended\n");
      return;
  }
}

}  // namespace vantile::logging
