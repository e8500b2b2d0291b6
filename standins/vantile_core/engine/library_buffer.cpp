/*
 * Allocates the byte buffers handed to callers and records each in the ownership ledger under its
 * kind. It frees a buffer only when the ledger confirms that the pointer is live under that same
 * kind.
 */
#include "engine/library_buffer.h"

#include <cstring>

#include "ledger/ownership_ledger.h"

namespace vantile_core::engine {

LibraryBuffer hand_out(std::string_view kind, std::string_view bytes) {
  // Rounds up past the length to a multiple of 16, so capacity is always greater than length: 8
  // bytes give 16, 16 bytes give 32, and 0 bytes give 16.
  const std::uint64_t capacity = (bytes.size() / 16 + 1) * 16;
  auto* data = new std::uint8_t[capacity];
  std::memcpy(data, bytes.data(), bytes.size());
  ledger::enter(kind, data);
  return {data, bytes.size(), capacity};
}

void take_back_buffer(std::string_view kind, std::uint8_t* data, std::string_view function) {
  if (data == nullptr) return;
  // A pointer that is live under another kind, or already given back, is left allocated.
  if (ledger::take_back(kind, data, function)) delete[] data;
}

}  // namespace vantile_core::engine
