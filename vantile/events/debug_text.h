#pragma once

// The debug text of a path or string in messages and log values: the text
// between double quotes, with backslash, double quote and control characters
// escaped, so every separator of a Windows path shows doubled.

#include <fmt/format.h>

#include <string>
#include <string_view>

namespace vantile::events {

struct DebugText {
  std::string_view text;  // UTF-8
};

inline DebugText debug_text(std::string_view text) noexcept { return DebugText{text}; }

void append_debug_text(std::string& out, std::string_view text);
std::string to_debug_text(std::string_view text);

}  // namespace vantile::events

template <>
struct fmt::formatter<vantile::events::DebugText> : fmt::formatter<std::string_view> {
  template <class Context>
  auto format(const vantile::events::DebugText& value, Context& context) const {
    return fmt::formatter<std::string_view>::format(vantile::events::to_debug_text(value.text), context);
  }
};
