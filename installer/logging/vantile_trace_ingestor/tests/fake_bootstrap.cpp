/*
 * Plays the bootstrap's end of the trace channel in tests. open attaches to the installer's
 * existing mapping and its two events. send waits for buffer-ready, writes a record into the
 * shared view and sets data-ready, and buffer exposes the view so tests can check it. buffer_free_
 * remembers a buffer-ready signal that was already taken, so wait_for_buffer and send can be mixed
 * without waiting twice for one hand-over.
 */
#include "installer/logging/vantile_trace_ingestor/tests/fake_bootstrap.h"

#include <cstring>

#include "installer/logging/vantile_trace_ingestor/trace_record.h"

namespace vantile::logging::testing {

std::expected<FakeBootstrap, DWORD> FakeBootstrap::open() {
  FakeBootstrap bootstrap;
  // These objects are opened, not created: the installer must already have made them, or the Win32
  // error is returned.
  bootstrap.mapping_.reset(::OpenFileMappingW(FILE_MAP_ALL_ACCESS, FALSE, L"VNNSIS_BUFFER"));
  if (!bootstrap.mapping_) return std::unexpected(::GetLastError());
  auto view = win::map_view(bootstrap.mapping_.get(), kTraceBufferSize);
  if (!view) return std::unexpected(view.error());
  bootstrap.view_ = std::move(*view);
  bootstrap.buffer_ready_.reset(::OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"VNNSIS_BUFFER_READY"));
  if (!bootstrap.buffer_ready_) return std::unexpected(::GetLastError());
  bootstrap.data_ready_.reset(::OpenEventW(SYNCHRONIZE | EVENT_MODIFY_STATE, FALSE, L"VNNSIS_DATA_READY"));
  if (!bootstrap.data_ready_) return std::unexpected(::GetLastError());
  return bootstrap;
}

bool FakeBootstrap::wait_for_buffer(DWORD timeout_ms) {
  // A wait that times out leaves buffer_free_ false, so the next call waits again.
  if (!buffer_free_) buffer_free_ = ::WaitForSingleObject(buffer_ready_.get(), timeout_ms) == WAIT_OBJECT_0;
  return buffer_free_;
}

bool FakeBootstrap::send(std::uint32_t value, std::u16string_view units, DWORD timeout_ms) {
  if (!wait_for_buffer(timeout_ms)) return false;
  write(value, units);
  buffer_free_ = false;
  return ::SetEvent(data_ready_.get()) != 0;
}

void FakeBootstrap::write(std::uint32_t value, std::u16string_view units) {
  auto* buffer = static_cast<std::uint8_t*>(view_.get());
  // The value goes into the first four bytes, low byte first: 0x1A2B is written as 2B 1A 00 00.
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
  // room is the number of UTF-16 units the text area holds; a longer text is cut at room and gets
  // no 0 unit after it.
  const std::size_t room = (kTraceBufferSize - kTraceTextOffset) / 2;
  const std::size_t count = std::min(units.size(), room);
  for (std::size_t i = 0; i < count; ++i) {
    buffer[kTraceTextOffset + 2 * i] = static_cast<std::uint8_t>(units[i]);
    buffer[kTraceTextOffset + 2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  // Only the one terminating unit is cleared; any bytes after it keep what they held before.
  if (count < room) std::memset(buffer + kTraceTextOffset + 2 * count, 0, 2);
}

std::span<const std::uint8_t> FakeBootstrap::buffer() const {
  return {static_cast<const std::uint8_t*>(view_.get()), kTraceBufferSize};
}

}  // namespace vantile::logging::testing
