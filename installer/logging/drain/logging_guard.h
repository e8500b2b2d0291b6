#pragma once

// The drain thread "INSTALLER_LOGGER" and the guard that ends it.

#include <memory>
#include <thread>

#include "installer/logging/drain/log_channel.h"
#include "installer/logging/drain/record_sink.h"

namespace vantile::logging {

// Owns the drain thread. Releasing it queues the overflow notice of drops not
// reported yet, then the finish message (each waiting for room if the
// channel is full), so every record queued before is written, then waits for
// the thread, which destroys its sink (finalizing the log file) before it
// ends.
class LoggingGuard {
 public:
  LoggingGuard() noexcept = default;
  LoggingGuard(std::shared_ptr<LogChannel> channel, std::thread drain_thread) noexcept;
  LoggingGuard(LoggingGuard&& other) noexcept = default;
  LoggingGuard& operator=(LoggingGuard&& other) noexcept;
  ~LoggingGuard() { release(); }

  // What destruction does; a second call does nothing.
  void release() noexcept;

 private:
  std::shared_ptr<LogChannel> channel_;
  std::thread drain_thread_;
};

// Starts the drain thread: it hands every record to sink until the finish
// message, then closes the channel and destroys sink. A thread that cannot
// be started ends the process.
LoggingGuard start_drain_thread(std::shared_ptr<LogChannel> channel, std::unique_ptr<RecordSink> sink);

}  // namespace vantile::logging
