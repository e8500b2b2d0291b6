#pragma once

// UTF-8 <-> UTF-16 conversion for text that crosses the Win32 boundary.

#include <optional>
#include <string>
#include <string_view>

namespace vantile::win {

// Every string passed to Windows: UTF-16 converted from UTF-8. Invalid UTF-8
// sequences become U+FFFD.
std::wstring to_wide(std::string_view utf8);

// UTF-16 from Windows to UTF-8; nullopt when the text holds an unpaired
// surrogate (the strict reading that command lines and environment use).
std::optional<std::string> to_utf8(std::wstring_view utf16);

// As to_utf8, but an unpaired surrogate becomes U+FFFD.
std::string to_utf8_lossy(std::wstring_view utf16);

}  // namespace vantile::win
