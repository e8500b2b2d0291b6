#pragma once

// Byte buffers as the library's records carry them, and the library's own
// copies of them.

#include <cstdint>
#include <string>

#include "vantile_wirl.h"

namespace vantile_wirl {

// A copy of the buffer's bytes; none when it has no data.
inline std::string bytes_of(const WirlBuffer& buffer) {
  if (buffer.data == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(buffer.data), buffer.len);
}

// The bytes as a record hands them on; valid while `bytes` lives unchanged.
inline WirlBuffer buffer_of(const std::string& bytes) {
  return WirlBuffer{reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

}  // namespace vantile_wirl
