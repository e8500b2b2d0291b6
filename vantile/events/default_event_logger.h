#pragma once

// The process-wide logger for every thread whose LOGGER slot is empty. It
// writes one uncoloured text line per record to standard output, or to
// standard error when kStderrVariable is set, keeping records up to the level
// named by kLevelVariable (all of them when it is unset or names none).

#include <functional>
#include <memory>
#include <string_view>

#include "vantile/events/log_level.h"
#include "vantile/events/logger_handle.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::events {

inline constexpr std::string_view kStderrVariable = "VANTILE_EVENT_LOG_STDERR";
inline constexpr std::string_view kLevelVariable = "VANTILE_EVENT_LOG_LEVEL";

struct DefaultEventLoggerSettings {
  platform::StandardStream stream = platform::StandardStream::output;
  LogLevel max_level = LogLevel::Trace;
};

// Reads the two variables. A value that is not valid Unicode counts as absent
// for the stream and as no value (Trace) for the level.
DefaultEventLoggerSettings read_default_event_logger_settings();

// Receives each finished line; the real logger writes it to the stream.
using LineSink = std::function<void(std::string_view line)>;

// The drain chain of the default logger over any sink: one record at a time,
// level filter, full line format.
std::shared_ptr<Drain> make_default_event_drain(const DefaultEventLoggerSettings& settings, LineSink sink);

// Built on the first call in the process from the environment at that moment;
// the same logger afterwards, never released.
const LoggerHandle& default_event_logger();

// Appends the current local time as "%H:%M:%S%.3f".
void event_timestamp(TextBuffer& out);

}  // namespace vantile::events
