/*
 * Starts and stops the trace worker thread. start() creates a manual-reset shutdown event and
 * launches a thread that builds the trace channel and reports success or failure through a
 * promise. start() waits on that promise before it returns a TraceIngestor. The handle and the
 * thread share the event and a faulted flag. shutdown() signals the event, joins the thread, then
 * logs any fault the thread recorded.
 */
#include "installer/logging/vantile_trace_ingestor/trace_ingestor.h"

#include <future>
#include <system_error>

#include <fmt/format.h>

#include "installer/logging/vantile_trace_ingestor/trace_channel.h"
#include "vantile/events/log.h"
#include "vantile/platform/thread_name.h"

namespace vantile::logging {

namespace {

using StartupResult = std::expected<void, LoggingError>;

// Runs on the worker thread. The promise is fulfilled before the ingest loop begins, so start()
// returns once the channel exists or has failed, not when the loop ends.
void run_trace_worker(std::filesystem::path folder, TraceChannelNames names, std::shared_ptr<OwnedEvent> shutdown,
                      std::promise<StartupResult> startup) {
  platform::set_current_thread_name("VNT_TRACE_INGESTOR");
  auto channel = create_trace_channel(names, folder, std::move(shutdown));
  if (!channel) {
    startup.set_value(std::unexpected(std::move(channel.error())));
    return;
  }
  startup.set_value({});
  trace_ingestor_worker(**channel);
}

}  // namespace

TraceIngestor::TraceIngestor(std::shared_ptr<OwnedEvent> shutdown_event, std::thread worker,
                             std::shared_ptr<std::atomic<bool>> worker_faulted) noexcept
    : shutdown_event_(std::move(shutdown_event)),
      worker_(std::move(worker)),
      worker_faulted_(std::move(worker_faulted)) {}

// This handle's own worker is stopped before the other's is taken over. The moved-from shared
// pointers are left empty, so the other's later shutdown() does nothing.
TraceIngestor& TraceIngestor::operator=(TraceIngestor&& other) noexcept {
  if (this != &other) {
    shutdown();
    shutdown_event_ = std::move(other.shutdown_event_);
    worker_ = std::move(other.worker_);
    worker_faulted_ = std::move(other.worker_faulted_);
  }
  return *this;
}

std::expected<TraceIngestor, LoggingError> TraceIngestor::start(const std::filesystem::path& folder) {
  TraceChannelNames names;
  // Manual reset keeps the event signaled for every wait once it is set; it starts unsignaled.
  auto event = win::create_event(nullptr, win::EventReset::manual, false);
  if (!event)
    return std::unexpected(LoggingError::io("create trace ingestor shutdown event", hresult_io_error(event.error())));
  auto shutdown_event = std::make_shared<OwnedEvent>(std::move(event->handle));

  std::promise<StartupResult> startup;
  std::future<StartupResult> started = startup.get_future();
  auto faulted = std::make_shared<std::atomic<bool>>(false);
  std::thread worker;
  try {
    // The lambda holds its own copies of the event and flag pointers, so they stay alive while the
    // thread runs, whatever becomes of the handle.
    worker = std::thread([folder, names, shutdown_event, faulted, startup = std::move(startup)]() mutable {
      try {
        run_trace_worker(std::move(folder), std::move(names), std::move(shutdown_event), std::move(startup));
      } catch (...) {
        // An unfinished start-up reaches the starter as a broken promise.
        faulted->store(true);
      }
    });
  } catch (const std::system_error& failure) {
    return std::unexpected(LoggingError::io(
        "start trace ingestor worker thread",
        IoError{fmt::format("{} (os error {})", failure.code().message(), failure.code().value()),
                failure.code().value(), false}));
  }

  StartupResult result;
  try {
    // A thread that exits without setting the promise makes get() throw future_error (broken
    // promise), which becomes worker_exited_before_startup.
    result = started.get();
  } catch (const std::future_error&) {
    result = std::unexpected(LoggingError::worker_exited_before_startup());
  }
  if (!result) {
    // On failure the thread is already returning or gone, so this join does not wait on an ingest
    // loop.
    worker.join();
    return std::unexpected(std::move(result.error()));
  }
  return TraceIngestor(std::move(shutdown_event), std::move(worker), std::move(faulted));
}

void TraceIngestor::shutdown() noexcept {
  // A moved-from handle, or a second call, finds the event pointer empty and returns here.
  if (!shutdown_event_) return;
  if (!::SetEvent(shutdown_event_->handle.get()))
    VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] failed to signal shutdown",
                events::kv("error", last_os_io_error().text));
  if (worker_.joinable()) {
    // The flag is read only after the join, when the thread can no longer write it.
    worker_.join();
    if (worker_faulted_->load()) VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] worker thread panicked during shutdown");
  }
  shutdown_event_.reset();
}

}  // namespace vantile::logging
