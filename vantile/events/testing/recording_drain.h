#pragma once

// A drain for tests: keeps every record it receives, with the record's
// message and pairs rendered as a log line shows them. Safe to log to from
// several threads.

#include <fmt/format.h>

#include <mutex>
#include <string>
#include <vector>

#include "vantile/events/event_line.h"
#include "vantile/events/logger_handle.h"

namespace vantile::events::testing {

struct RecordedEntry {
  LogLevel level;
  std::string module;
  std::string text;  // message, then ", key: value" pairs
};

class RecordingDrain final : public Drain {
 public:
  void log(const LogRecord& record, const LoggerPairs& logger_pairs) override {
    TextBuffer text;
    append_message_and_pairs(text, record, logger_pairs);
    const std::lock_guard lock(mutex_);
    entries_.push_back({record.level, std::string(record.location.module), fmt::to_string(text)});
  }
  bool is_enabled(LogLevel) const override { return true; }

  std::vector<RecordedEntry> entries() const {
    const std::lock_guard lock(mutex_);
    return entries_;
  }

  std::vector<std::string> texts() const {
    std::vector<std::string> texts;
    for (const RecordedEntry& entry : entries()) texts.push_back(entry.text);
    return texts;
  }

  std::vector<std::string> modules() const {
    std::vector<std::string> modules;
    for (const RecordedEntry& entry : entries()) modules.push_back(entry.module);
    return modules;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<RecordedEntry> entries_;
};

}  // namespace vantile::events::testing
