/*
 * Turns call arguments into the text the call journal shows: pointers as hex, strings quoted and
 * escaped, byte buffers as hex digits and lists in brackets, with NULL for null inputs. Fields
 * joins named values into one item.
 */
#include "bound/render.h"

#include <charconv>
#include <cinttypes>
#include <cstdio>

namespace vantile_core::bound {

std::string render_pointer(const void* pointer) {
  char text[24];
  // 24 characters hold "0x", the 16 hex digits of a 64-bit pointer and the NUL.
  std::snprintf(text, sizeof text, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(pointer));
  return text;
}

std::string render_text(const char* text) {
  if (text == nullptr) return "NULL";
  std::string out = "\"";
  for (const char* at = text; *at != '\0'; ++at) {
    const auto byte = static_cast<unsigned char>(*at);
    switch (byte) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // Every other byte outside printable ASCII, UTF-8 bytes included, becomes \xNN, so byte
        // 0x7f shows as \x7f.
        if (byte >= 0x20 && byte < 0x7f) {
          out += static_cast<char>(byte);
        } else {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
          out += escaped;
        }
    }
  }
  return out + "\"";
}

std::string render_bytes(const unsigned char* data, std::uintptr_t length) {
  // A null buffer is NULL whatever its length; each byte becomes two hex digits with no
  // separators, so bytes 0x0a and 0xff give [0aff].
  if (data == nullptr) return "NULL";
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = "[";
  out.reserve(2 * length + 2);
  for (std::uintptr_t i = 0; i < length; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 0xf];
  }
  return out + "]";
}

std::string render_boolean(bool value) { return value ? "true" : "false"; }

std::string render_real(double value) {
  char text[32];
  // to_chars with no format gives the shortest text that reads back as the same double.
  const auto result = std::to_chars(text, text + sizeof text, value);
  return std::string(text, result.ptr);
}

std::string render_texts(std::uintptr_t count, const char* const* texts) {
  // A null array reads as "[]" when the count is 0, so null and empty lists look alike, and as
  // NULL otherwise.
  if (texts == nullptr) return count == 0 ? "[]" : "NULL";
  std::string out = "[";
  for (std::uintptr_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += render_text(texts[i]);
  }
  return out + "]";
}

std::string render_tags(std::uintptr_t count, const char* const* names,
                        const char* const* values) {
  if (names == nullptr || values == nullptr) return count == 0 ? "[]" : "NULL";
  std::string out = "[";
  for (std::uintptr_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += render_text(names[i]) + "=" + render_text(values[i]);
  }
  return out + "]";
}

Fields& Fields::add(std::string_view name, std::string_view rendered) {
  if (text_.size() > 1) text_ += ", ";
  text_ += name;
  text_ += '=';
  text_ += rendered;
  return *this;
}

}  // namespace vantile_core::bound
