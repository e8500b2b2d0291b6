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

}  // namespace windows_standin
