/*
 * Routes each record to the logger in the calling thread's LOGGER slot, or to the process-wide
 * default logger when the slot holds none.
 */
#include "vantile/events/log.h"

#include "vantile/events/default_event_logger.h"

namespace vantile::events {

VANTILE_DEFINE_INHERITABLE_THREAD_LOCAL(LoggerHandle, LOGGER);

void log_to_current_logger(const LogRecord& record) {
  LOGGER.with([&](const LoggerHandle* logger) {
    if (logger != nullptr)
      logger->log(record);
    else
      default_event_logger().log(record);
  });
}

}  // namespace vantile::events
