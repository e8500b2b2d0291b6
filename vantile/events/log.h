#pragma once

// The log call of every program: the record goes to the logger in the calling
// thread's LOGGER slot, or to the default event logger when the slot is empty.
//
//   constexpr std::string_view kLogModule = "installer::windows";
//   VANTILE_LOG(Info, kLogModule, "running Vantile install", kv("args", args), kv("path", path));
//
// A log call costs one slot lookup and one drain call; message and values are
// rendered only by a drain that writes the record.

#include <source_location>

#include "vantile/events/log_record.h"
#include "vantile/events/logger_handle.h"
#include "vantile/inheritable_thread_local/inheritable_thread_local.h"

namespace vantile::events {

VANTILE_DECLARE_INHERITABLE_THREAD_LOCAL(LoggerHandle, LOGGER);

// Hands the record to the slot's logger or to the default event logger.
void log_to_current_logger(const LogRecord& record);

template <class... Pairs>
void log(const LogLocation& location, LogLevel level, LogMessage message, const Pairs&... pairs) {
  if constexpr (sizeof...(Pairs) == 0) {
    log_to_current_logger(LogRecord{location, {}, level, message, {}});
  } else {
    const KeyValue list[] = {pairs...};
    log_to_current_logger(LogRecord{location, {}, level, message, list});
  }
}

constexpr LogLocation make_log_location(std::string_view module,
                                        std::source_location site = std::source_location::current()) {
  return LogLocation{site.file_name(), site.line(), site.column(), {}, module};
}

}  // namespace vantile::events

#define VANTILE_LOG(level, module, ...)                                                       \
  do {                                                                                        \
    static constexpr ::vantile::events::LogLocation vantile_log_location_ =                   \
        ::vantile::events::make_log_location(module);                                         \
    ::vantile::events::log(vantile_log_location_, ::vantile::events::LogLevel::level, __VA_ARGS__); \
  } while (false)
