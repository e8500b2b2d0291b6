/*
 * Copies texts and byte buffers into new arrays and hands them out under a kind. An array is freed
 * only when the ledger accepts it back under that same kind.
 */
#include "bound/handles.h"

#include <cstring>

namespace vantile_core::bound {

// For example, sized_kind("features", 13, "bytes") gives "features (13 bytes)".
std::string sized_kind(std::string_view kind, std::uint64_t count, std::string_view unit) {
  std::string sized(kind);
  sized += " (" + std::to_string(count) + " ";
  sized += unit;
  return sized + ")";
}

char* hand_out_text(std::string_view kind, std::string_view text) {
  char* copy = new char[text.size() + 1];
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return hand_out(kind, copy);
}

void take_back_text(std::string_view kind, char* text, std::string_view function) {
  if (text != nullptr && ledger::take_back(kind, text, function)) delete[] text;
}

unsigned char* hand_out_bytes(std::string_view kind, std::string_view bytes,
                              std::uintptr_t* length) {
  if (length != nullptr) *length = bytes.size();
  // Empty input hands nothing out: the result is null with length 0, and take_back_bytes ignores a
  // null buffer.
  if (bytes.empty()) return nullptr;
  auto* copy = new unsigned char[bytes.size()];
  std::memcpy(copy, bytes.data(), bytes.size());
  return hand_out(sized_kind(kind, bytes.size(), "bytes"), copy);
}

void take_back_bytes(std::string_view kind, unsigned char* bytes, std::uintptr_t length,
                     std::string_view function) {
  if (bytes != nullptr && ledger::take_back(sized_kind(kind, length, "bytes"), bytes, function)) {
    delete[] bytes;
  }
}

}  // namespace vantile_core::bound
