/*
 * Creates the installer's end of the trace channel and runs its worker. The worker signals
 * buffer-ready to hand the shared buffer to the bootstrap, then waits on the shutdown and
 * data-ready events. On each data-ready it decodes the record into a line, appends it to the trace
 * file, zeroes the buffer and signals buffer-ready again. The two events keep the bootstrap and
 * the worker from touching the mapped view at the same time.
 */
#include "installer/logging/vantile_trace_ingestor/trace_channel.h"

#include <cstring>

#include "installer/logging/vantile_trace_ingestor/trace_record.h"
#include "vantile/events/log.h"
#include "vantile/win/os_error.h"

namespace vantile::logging {

// ERROR_ACCESS_DENIED becomes 0x80070005, which serves as both the stored code and the source of
// its text.
IoError hresult_io_error(DWORD code) {
  const std::int32_t hresult = win::hresult_from_win32(static_cast<std::int32_t>(code));
  return IoError{win::hresult_text(hresult), hresult, false};
}

std::expected<win::UniqueHandle, IoError> create_named_event(const std::wstring& name) {
  auto event = win::create_event(name.c_str(), win::EventReset::automatic, false);
  if (!event) return std::unexpected(hresult_io_error(event.error()));
  // Someone else's event would let them feed or starve the channel.
  if (event->already_existed) return std::unexpected(os_io_error(ERROR_ALREADY_EXISTS));
  return std::move(event->handle);
}

std::expected<std::unique_ptr<TraceChannel>, LoggingError> create_trace_channel(
    const TraceChannelNames& names, const std::filesystem::path& folder, std::shared_ptr<OwnedEvent> shutdown) {
  auto mapping = win::create_paging_file_mapping(names.buffer.c_str(), kTraceBufferSize);
  if (!mapping) return std::unexpected(LoggingError::io("create VNNSIS file mapping", hresult_io_error(mapping.error())));
  // An existing mapping belongs to another channel, so it is refused; this is where a second
  // ingestor fails.
  if (mapping->already_existed)
    return std::unexpected(LoggingError::io("create VNNSIS file mapping", os_io_error(ERROR_ALREADY_EXISTS)));
  auto view = win::map_view(mapping->handle.get(), kTraceBufferSize);
  if (!view) return std::unexpected(LoggingError::io("map VNNSIS shared-memory view", os_io_error(view.error())));
  // Data-ready is created before buffer-ready, so a foreign buffer-ready event is found only after
  // the mapping, the view and data-ready exist.
  auto data_ready = create_named_event(names.data_ready);
  if (!data_ready) return std::unexpected(LoggingError::io("create VNNSIS data-ready event", data_ready.error()));
  auto buffer_ready = create_named_event(names.buffer_ready);
  if (!buffer_ready) return std::unexpected(LoggingError::io("create VNNSIS buffer-ready event", buffer_ready.error()));
  return std::unique_ptr<TraceChannel>(new TraceChannel{TraceLogWriter(folder), std::move(shutdown),
                                                        std::move(*buffer_ready), std::move(*data_ready),
                                                        std::move(mapping->handle), std::move(*view)});
}

bool signal_buffer_ready(TraceChannel& channel) {
  if (::SetEvent(channel.buffer_ready.get())) return true;
  VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] failed to signal buffer availability",
              events::kv("error", last_os_io_error().text));
  return false;
}

namespace {

void ingest_record(TraceChannel& channel) {
  auto* shared = static_cast<std::uint8_t*>(channel.view.get());
  std::uint8_t record[kTraceBufferSize];
  // The record is decoded from a private copy, so the shared bytes are read only once.
  std::memcpy(record, shared, sizeof record);
  if (auto line = read_trace_record(TraceBuffer(record)); !line) {
    VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] failed to read trace record", events::kv("error", line.error()));
  } else if (auto written = channel.writer.append(*line); !written) {
    VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] failed to write trace record",
                events::kv("error", written.error().text));
  }
  // The buffer is zeroed whatever the outcome, so an unreadable or unwritten record is dropped and
  // the bootstrap gets back an all-zero buffer.
  std::memset(shared, 0, kTraceBufferSize);
}

}  // namespace

void trace_ingestor_worker(TraceChannel& channel) {
  VANTILE_LOG(Info, kTraceLogModule, "[TraceIngestor] worker started");
  // The buffer must be handed out once before the first wait; until then the bootstrap never
  // writes, so a failure here ends the worker.
  if (!signal_buffer_ready(channel)) return;
  // Shutdown first: with both signalled the lower index wins, so a pending
  // record never delays the stop.
  const HANDLE waits[] = {channel.shutdown->handle.get(), channel.data_ready.get()};
  for (;;) {
    const DWORD result = ::WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    if (result == WAIT_OBJECT_0) break;
    if (result == WAIT_FAILED) {
      VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] failed while waiting for trace data",
                  events::kv("error", last_os_io_error().text));
      break;
    }
    // Any result other than data-ready stops the worker.
    if (result != WAIT_OBJECT_0 + 1) {
      VANTILE_LOG(Error, kTraceLogModule, "[TraceIngestor] received an unexpected wait result",
                  events::kv("wait_result", static_cast<unsigned long>(result)));
      break;
    }
    ingest_record(channel);
    // If the buffer cannot be handed back, the bootstrap can never send again, so the loop ends.
    if (!signal_buffer_ready(channel)) break;
  }
  VANTILE_LOG(Info, kTraceLogModule, "[TraceIngestor] worker stopped");
}

}  // namespace vantile::logging
