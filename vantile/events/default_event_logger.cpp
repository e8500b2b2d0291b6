/*
 * Builds the default event logger. Settings come from two environment variables. A
 * DefaultEventDrain filters each record by level and formats it into one line under its mutex, and
 * a sink writes that line to the chosen standard stream. default_event_logger builds this chain on
 * its first call and keeps it for the rest of the process.
 */
#include "vantile/events/default_event_logger.h"

#include <mutex>

#include "vantile/events/event_line.h"
#include "vantile/platform/environment.h"
#include "vantile/platform/local_time.h"
#include "vantile/platform/thread_name.h"

namespace vantile::events {

namespace {

class DefaultEventDrain final : public Drain {
 public:
  DefaultEventDrain(const DefaultEventLoggerSettings& settings, LineSink sink)
      : max_index_(level_index(settings.max_level)), sink_(std::move(sink)) {}

  void log(const LogRecord& record, const LoggerPairs& logger_pairs) override {
    const std::lock_guard lock(mutex_);
    // With max_index_ 2 (Warning), Critical, Error and Warning pass, while Info, Debug and Trace
    // are dropped.
    if (level_index(record.level) > max_index_) return;
    line_.clear();
    append_event_line(line_, platform::local_time_now(), thread_field(), record, logger_pairs);
    // The sink runs under the lock, so lines from several threads reach it whole and one at a
    // time; a sink that logged back into this drain on the same thread would relock the
    // non-recursive mutex.
    sink_(std::string_view(line_.data(), line_.size()));
  }

  bool is_enabled(LogLevel level) const override {
    // Trace (index 5) is never reported as enabled, even when the bound admits it.
    return level_index(level) < 5 && level_index(level) <= max_index_;
  }

 private:
  static std::string_view thread_field() noexcept {
    const std::string_view name = platform::current_thread_name();
    if (!name.empty()) return name;
    return platform::is_main_thread() ? "main" : "UNKNOWN";
  }

  std::mutex mutex_;
  const std::uint8_t max_index_;
  LineSink sink_;
  TextBuffer line_;  // reused under the lock
};

}  // namespace

DefaultEventLoggerSettings read_default_event_logger_settings() {
  DefaultEventLoggerSettings settings;
  // Presence alone selects standard error, even with an empty value; an unparsable level, or one
  // agreeing with off, leaves Trace and keeps every record.
  if (platform::environment_variable(kStderrVariable)) settings.stream = platform::StandardStream::error;
  if (const auto level = platform::environment_variable(kLevelVariable))
    settings.max_level = parse_level_name(*level).value_or(LogLevel::Trace);
  return settings;
}

std::shared_ptr<Drain> make_default_event_drain(const DefaultEventLoggerSettings& settings, LineSink sink) {
  return std::make_shared<DefaultEventDrain>(settings, std::move(sink));
}

const LoggerHandle& default_event_logger() {
  // Never destroyed: threads may still log while the process shuts down.
  static const LoggerHandle* const logger = [] {
    const DefaultEventLoggerSettings settings = read_default_event_logger_settings();
    // A failed write is dropped: the programs may run without usable streams.
    auto sink = [stream = settings.stream](std::string_view line) {
      platform::write_standard_stream(stream, line);
    };
    return new LoggerHandle(make_default_event_drain(settings, std::move(sink)));
  }();
  return *logger;
}

void event_timestamp(TextBuffer& out) { append_clock_time(out, platform::local_time_now()); }

}  // namespace vantile::events
