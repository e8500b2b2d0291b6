#pragma once

// Security identifiers in their binary form (as callers hold them in their
// own buffers) and in their text form (as the stand-in keeps them).

#include <optional>
#include <string>
#include <vector>

#include "windows_standin/win_types.h"

namespace windows_standin {

// The binary SID of "S-1-5-32-544" and the like; empty when the text is not
// a SID.
std::vector<BYTE> sid_bytes(const std::wstring& text);
// The text form of a binary SID; nullopt when it is not a valid SID.
std::optional<std::wstring> sid_text(const void* sid);

}  // namespace windows_standin
