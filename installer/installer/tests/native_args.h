#pragma once

// Building native arguments in tests, from UTF-8 or as text that is not
// valid Unicode on this platform.

#include <string_view>

#include "installer/installer/native_string.h"

namespace vantile::installer::testing {

inline NativeString native(std::string_view utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())).native();
}

// An unpaired surrogate on Windows, a stray continuation byte elsewhere.
inline NativeString not_unicode() {
  using Unit = NativeString::value_type;
  constexpr unsigned kStray = sizeof(Unit) == 2 ? 0xDC00 : 0x80;
  return NativeString{static_cast<Unit>('/'), static_cast<Unit>(kStray)};
}

}  // namespace vantile::installer::testing
