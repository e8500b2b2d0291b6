#include "installer/logging/drain/logging_guard.h"

#include <chrono>

#include "installer/logging/drain/installer_drain.h"
#include "vantile/platform/thread_name.h"

namespace vantile::logging {

namespace {

void run_drain(LogChannel& channel, std::unique_ptr<RecordSink> sink) noexcept {
  LogChannel::Received message;
  for (;;) {
    channel.receive(message);
    if (message.kind == LogChannel::MessageKind::finish) break;
    if (message.kind == LogChannel::MessageKind::record) sink->write(message.record());
  }
  channel.close();
  sink.reset();
}

template <class Send>
void send_waiting_for_room(Send send) noexcept {
  // The drain thread frees room steadily; a short nap between tries keeps
  // this thread off the core it needs.
  while (send() == LogChannel::SendResult::full) std::this_thread::sleep_for(std::chrono::microseconds(200));
}

}  // namespace

LoggingGuard::LoggingGuard(std::shared_ptr<LogChannel> channel, std::thread drain_thread) noexcept
    : channel_(std::move(channel)), drain_thread_(std::move(drain_thread)) {}

LoggingGuard& LoggingGuard::operator=(LoggingGuard&& other) noexcept {
  if (this != &other) {
    release();
    channel_ = std::move(other.channel_);
    drain_thread_ = std::move(other.drain_thread_);
  }
  return *this;
}

void LoggingGuard::release() noexcept {
  if (channel_) {
    // Drops are otherwise reported in front of the next record; none follows
    // the last ones, so their count goes in ahead of the finish message.
    if (const std::size_t dropped = channel_->take_dropped(); dropped != 0)
      send_waiting_for_room([&] { return send_overflow_notice(*channel_, dropped, {}); });
    send_waiting_for_room([&] { return channel_->try_send_finish(); });
  }
  if (drain_thread_.joinable()) drain_thread_.join();
  drain_thread_ = std::thread();
  channel_.reset();
}

LoggingGuard start_drain_thread(std::shared_ptr<LogChannel> channel, std::unique_ptr<RecordSink> sink) {
  std::thread drain([channel, sink = std::move(sink)]() mutable {
    platform::set_current_thread_name("INSTALLER_LOGGER");
    run_drain(*channel, std::move(sink));
  });
  return LoggingGuard(std::move(channel), std::move(drain));
}

}  // namespace vantile::logging
