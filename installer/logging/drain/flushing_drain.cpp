/*
 * Builds the outermost drain from the inner logger and the flush flag it shares with the log
 * writer. A flush request raises the flag and then sends one Info record through the inner logger.
 */
#include "installer/logging/drain/flushing_drain.h"

#include "vantile/events/log.h"

namespace vantile::logging {

namespace {

constexpr events::LogLocation kFlushLocation = events::make_log_location("logging::drain");

}  // namespace

FlushingDrain::FlushingDrain(events::LoggerHandle inner, FlushFlag flush_flag)
    : inner_(std::move(inner)), flush_flag_(std::move(flush_flag)) {}

void FlushingDrain::request_flush() {
  // The release store publishes the flag to the drain thread, which writes that record.
  flush_flag_->store(true, std::memory_order_release);
  inner_.log(events::LogRecord{kFlushLocation, {}, events::LogLevel::Info, "Flushing installer log on request", {}});
}

}  // namespace vantile::logging
