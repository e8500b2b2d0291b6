#pragma once

// The installer's side of the trace channel with the bootstrap. start()
// creates the named shared buffer "VNNSIS_BUFFER" and the events
// "VNNSIS_DATA_READY" and "VNNSIS_BUFFER_READY", and runs the worker thread
// "VNT_TRACE_INGESTOR", which turns each record into a line of a trace log
// file. Destroying the handle stops the worker (a record it is working on
// is finished first; one still waiting is left) and finalizes the file.
//
// Windows only. The worker logs to the default event logger; the handle
// logs its own shutdown failures through the calling thread's logger.

#include <atomic>
#include <expected>
#include <filesystem>
#include <memory>
#include <thread>

#include "installer/logging/drain/logging_error.h"

namespace vantile::logging {

struct OwnedEvent;

class TraceIngestor {
 public:
  // Blocks until the worker has created the channel or failed.
  static std::expected<TraceIngestor, LoggingError> start(const std::filesystem::path& folder);

  TraceIngestor(TraceIngestor&& other) noexcept = default;
  TraceIngestor& operator=(TraceIngestor&& other) noexcept;
  ~TraceIngestor() { shutdown(); }

  // Signals the worker to stop and waits for it; a second call does nothing.
  void shutdown() noexcept;

 private:
  TraceIngestor(std::shared_ptr<OwnedEvent> shutdown_event, std::thread worker,
                std::shared_ptr<std::atomic<bool>> worker_faulted) noexcept;

  std::shared_ptr<OwnedEvent> shutdown_event_;
  std::thread worker_;
  std::shared_ptr<std::atomic<bool>> worker_faulted_;
};

}  // namespace vantile::logging
