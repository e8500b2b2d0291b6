#pragma once

// Copying and comparing the short byte runs that path components are. A
// library call per component costs more than the work itself; runs of up to
// 16 bytes are moved in at most two overlapping words instead.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rapidlane {

inline void copy_bytes(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  if (size > 16) {
    std::memcpy(out, in, size);
  } else if (size >= 8) {
    std::uint64_t head, tail;
    std::memcpy(&head, in, 8);
    std::memcpy(&tail, in + size - 8, 8);
    std::memcpy(out, &head, 8);
    std::memcpy(out + size - 8, &tail, 8);
  } else if (size >= 4) {
    std::uint32_t head, tail;
    std::memcpy(&head, in, 4);
    std::memcpy(&tail, in + size - 4, 4);
    std::memcpy(out, &head, 4);
    std::memcpy(out + size - 4, &tail, 4);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
  }
}

inline bool bytes_equal(const void* a, const void* b, std::size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  if (size > 16) return std::memcmp(x, y, size) == 0;
  if (size >= 8) {
    std::uint64_t x_head, x_tail, y_head, y_tail;
    std::memcpy(&x_head, x, 8);
    std::memcpy(&y_head, y, 8);
    std::memcpy(&x_tail, x + size - 8, 8);
    std::memcpy(&y_tail, y + size - 8, 8);
    return ((x_head ^ y_head) | (x_tail ^ y_tail)) == 0;
  }
  if (size >= 4) {
    std::uint32_t x_head, x_tail, y_head, y_tail;
    std::memcpy(&x_head, x, 4);
    std::memcpy(&y_head, y, 4);
    std::memcpy(&x_tail, x + size - 4, 4);
    std::memcpy(&y_tail, y + size - 4, 4);
    return ((x_head ^ y_head) | (x_tail ^ y_tail)) == 0;
  }
  for (std::size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace rapidlane
