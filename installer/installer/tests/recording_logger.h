#pragma once

// A logger for tests: keeps every record as "LEVL message, key: value, ..."
// (the installer log's line without its time) and the module it came from.

#include <memory>
#include <string>
#include <vector>

#include "vantile/events/log.h"
#include "vantile/events/log_level.h"
#include "vantile/events/testing/recording_drain.h"
#include "vantile/inheritable_thread_local/copier_registry.h"

namespace vantile::installer::testing {

// Runs body with a recording logger in this thread's LOGGER slot and returns
// what it recorded.
template <class Body>
std::vector<std::string> record_log_lines(Body&& body, std::vector<std::string>* modules = nullptr) {
  auto drain = std::make_shared<events::testing::RecordingDrain>();
  events::LOGGER.scope(&itl::CopierRegistry::current_thread, events::LoggerHandle(drain),
                       std::forward<Body>(body));
  std::vector<std::string> lines;
  for (const events::testing::RecordedEntry& entry : drain->entries()) {
    lines.push_back(std::string(events::short_level_name(entry.level)) + " " + entry.text);
    if (modules) modules->push_back(entry.module);
  }
  return lines;
}

}  // namespace vantile::installer::testing
