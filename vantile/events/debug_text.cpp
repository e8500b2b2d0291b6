/*
 * Renders a string as its quoted, escaped debug text in one pass over its bytes; to_debug_text
 * reserves room for the text and its two quotes, then lets append_debug_text do the work.
 */
#include "vantile/events/debug_text.h"

namespace vantile::events {

void append_debug_text(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  for (const char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\0': out += "\\0"; break;
      default: {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\u{";
          if (byte >= 0x10) out.push_back(kHex[byte >> 4]);
          out.push_back(kHex[byte & 0xF]);
          out.push_back('}');
        } else {
          out.push_back(c);
        }
      }
    }
  }
  out.push_back('"');
}

std::string to_debug_text(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_text(out, text);
  return out;
}

}  // namespace vantile::events
