#pragma once

// Wide-text helpers for request lines, key paths and the control
// interface's lists and answers.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace windows_standin {

// "0x1F": how masks, flags and window handles are shown.
std::wstring hex_text(std::uint64_t value);

// The parts between separators, empty ones left out ("a;;b;" gives "a", "b").
std::vector<std::wstring> split_text(std::wstring_view text, wchar_t separator);
std::wstring join_text(const std::vector<std::wstring>& parts, std::wstring_view separator);

// Host text (UTF-32 wchar_t) as Windows stores it: UTF-16LE bytes.
std::vector<std::uint8_t> utf16_bytes(std::wstring_view text);
// UTF-16LE bytes as host text: an odd trailing byte is dropped, a surrogate
// pair becomes one character, a lone surrogate stays as it is.
std::wstring text_from_utf16(const std::uint8_t* bytes, std::size_t size);
// How many UTF-16 code units the text takes on Windows.
std::size_t utf16_length(std::wstring_view text);

}  // namespace windows_standin
