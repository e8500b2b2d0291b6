#pragma once

// A logger for tests: keeps every record as "LEVL message, key: value, ..."
// (the installer log's line without its time) and the module it came from.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vantile/events/event_line.h"
#include "vantile/events/log.h"
#include "vantile/events/log_level.h"
#include "vantile/inheritable_thread_local/copier_registry.h"

namespace vantile::installer::testing {

struct RecordedLines {
  std::mutex mutex;
  std::vector<std::string> lines;
  std::vector<std::string> modules;
};

class RecordingDrain final : public events::Drain {
 public:
  explicit RecordingDrain(std::shared_ptr<RecordedLines> log) : log_(std::move(log)) {}

  void log(const events::LogRecord& record, const events::LoggerPairs& logger_pairs) override {
    events::TextBuffer line;
    events::append(line, events::short_level_name(record.level));
    events::append(line, " ");
    events::append_message_and_pairs(line, record, logger_pairs);
    const std::lock_guard lock(log_->mutex);
    log_->lines.emplace_back(line.data(), line.size());
    log_->modules.emplace_back(record.location.module);
  }
  bool is_enabled(events::LogLevel) const override { return true; }

 private:
  std::shared_ptr<RecordedLines> log_;
};

// Runs body with a recording logger in this thread's LOGGER slot and returns
// what it recorded.
template <class Body>
std::vector<std::string> record_log_lines(Body&& body, std::vector<std::string>* modules = nullptr) {
  auto log = std::make_shared<RecordedLines>();
  events::LOGGER.scope(&itl::CopierRegistry::current_thread,
                       events::LoggerHandle(std::make_shared<RecordingDrain>(log)), std::forward<Body>(body));
  if (modules) *modules = log->modules;
  return log->lines;
}

}  // namespace vantile::installer::testing
