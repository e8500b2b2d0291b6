#pragma once

// The bootstrap's side of the trace channel, for tests: opens the
// installer's named objects and writes records the way the bootstrap does.

#include <windows.h>

#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "vantile/win/kernel_object.h"

namespace vantile::logging::testing {

class FakeBootstrap {
 public:
  // Opens "VNNSIS_BUFFER", "VNNSIS_BUFFER_READY" and "VNNSIS_DATA_READY";
  // the error is the Win32 code of the first that could not be opened.
  static std::expected<FakeBootstrap, DWORD> open();

  // Waits for the buffer (if it was not handed over yet), writes the value
  // and as many units as fit, with a 0 unit after them when there is room,
  // and signals data-ready. False when the buffer did not come in time.
  bool send(std::uint32_t value, std::u16string_view units, DWORD timeout_ms = 10000);

  // Writes a record into the buffer without waiting or signalling.
  void write(std::uint32_t value, std::u16string_view units);

  // Waits until the installer hands the buffer back.
  bool wait_for_buffer(DWORD timeout_ms = 10000);

  std::span<const std::uint8_t> buffer() const;

 private:
  win::UniqueHandle mapping_;
  win::UniqueMappedView view_;
  win::UniqueHandle buffer_ready_;
  win::UniqueHandle data_ready_;
  bool buffer_free_ = false;
};

}  // namespace vantile::logging::testing
