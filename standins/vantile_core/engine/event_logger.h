// The process's one event logger, as register_event_logger sets it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "vantile_core/engine.h"

namespace vantile_core::engine {

void set_event_logger(VantileEventLogCallback callback);
bool has_event_logger();

// One log event: its bytes, or none (handed out as a null pointer that still
// claims `null_length` bytes, as a faulty engine might).
struct LoggedEvent {
  std::optional<std::string> bytes;
  std::uint64_t null_length = 0;
};

// A batch of log events owned by the library until it has been delivered.
struct LogBatch {
  std::vector<LoggedEvent> events;
  std::vector<void*> objects;  // borrowed from whoever asked for the batch
};

// Calls the logger with the batch on the calling thread; false when none is
// registered. No lock of the library is held during the call.
bool deliver(const LogBatch& batch);

std::uint64_t logger_calls();

}  // namespace vantile_core::engine
