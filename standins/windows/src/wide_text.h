#pragma once

// The small pieces of wide text that request lines and the control
// interface's answers are made of.

#include <cstdint>
#include <string>

namespace windows_standin {

// "0x1F": how masks, flags and window handles are shown.
std::wstring hex_text(std::uint64_t value);

}  // namespace windows_standin
