// Buffers the library hands out (received events, file-provider responses),
// entered in the ownership ledger until their free function takes them back.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantile_core::engine {

inline constexpr std::string_view kEventBuffer = "event";
inline constexpr std::string_view kDfcResponse = "dfc response";

struct LibraryBuffer {
  std::uint8_t* data;
  std::uint64_t length;
  std::uint64_t capacity;  // may exceed length, as a growing buffer's would
};

LibraryBuffer hand_out(std::string_view kind, std::string_view bytes);

// Frees `data` when it is live under `kind`; otherwise only the ledger's fault
// line is written and the memory is left alone. Null does nothing.
void take_back_buffer(std::string_view kind, std::uint8_t* data, std::string_view function);

}  // namespace vantile_core::engine
