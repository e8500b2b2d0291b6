/*
 * Constructs logger handles, giving every handle built without pairs one shared empty pairs list,
 * so log and pairs can dereference it without a check.
 */
#include "vantile/events/logger_handle.h"

namespace vantile::events {

namespace {

const std::shared_ptr<const LoggerPairs>& empty_pairs() {
  // Allocated once and never freed, so it outlives every handle.
  static const auto* const pairs = new std::shared_ptr<const LoggerPairs>(std::make_shared<LoggerPairs>());
  return *pairs;
}

}  // namespace

LoggerHandle::LoggerHandle(std::shared_ptr<Drain> drain, std::shared_ptr<const LoggerPairs> pairs)
    : drain_(std::move(drain)), pairs_(pairs ? std::move(pairs) : empty_pairs()) {}

}  // namespace vantile::events
