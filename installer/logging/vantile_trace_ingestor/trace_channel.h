#pragma once

// The worker side of the trace channel: the shared objects, the wait loop
// and the record handling. Windows only; runs on the worker thread.

#include <windows.h>

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

#include "installer/logging/drain/logging_error.h"
#include "installer/logging/windows/trace_log_writer.h"
#include "vantile/win/kernel_object.h"

namespace vantile::logging {

inline constexpr std::string_view kTraceLogModule = "logging::vantile_trace_ingestor";

// An event shared by the ingestor handle and its worker; closed with the
// last holder.
struct OwnedEvent {
  win::UniqueHandle handle;
};

struct TraceChannelNames {
  std::wstring buffer = L"VNNSIS_BUFFER";
  std::wstring buffer_ready = L"VNNSIS_BUFFER_READY";
  std::wstring data_ready = L"VNNSIS_DATA_READY";
};

// Declared so that destruction unmaps the view, closes the mapping and the
// two events, releases the shutdown event and finally finalizes the trace
// file.
struct TraceChannel {
  TraceLogWriter writer;
  std::shared_ptr<OwnedEvent> shutdown;
  win::UniqueHandle buffer_ready;
  win::UniqueHandle data_ready;
  win::UniqueHandle mapping;
  win::UniqueMappedView view;
};

// Creates the mapping (refusing one that exists), maps it, creates the two
// events (refusing existing ones). Each failure releases what was made
// before it.
std::expected<std::unique_ptr<TraceChannel>, LoggingError> create_trace_channel(
    const TraceChannelNames& names, const std::filesystem::path& folder, std::shared_ptr<OwnedEvent> shutdown);

// An auto-reset, not signalled event; an existing one is refused with 183.
std::expected<win::UniqueHandle, IoError> create_named_event(const std::wstring& name);

// Sets the buffer-ready event; logs the failure and returns false.
bool signal_buffer_ready(TraceChannel& channel);

// The worker loop: hands the buffer out, then takes one record per
// data-ready signal until the shutdown event is set (which wins when both
// are), a wait fails or the buffer cannot be handed back.
void trace_ingestor_worker(TraceChannel& channel);

// An OS error carried in HRESULT form (0x80070000 | code), as the channel's
// creation failures are shown.
IoError hresult_io_error(DWORD code);

}  // namespace vantile::logging
