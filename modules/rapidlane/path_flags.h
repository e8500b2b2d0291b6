#pragma once

// The flag bits of a path's root, as the module's `_flags` shows them.

#include <cstdint>

namespace rapidlane {

constexpr std::uint32_t RLFLAG_ROOT_HAS_SLASH = 1;      // the root text ends in the separator
constexpr std::uint32_t RLFLAG_WIN32 = 2;               // separator is a backslash
constexpr std::uint32_t RLFLAG_WIN32_DRIVE_LETTER = 4;  // "C:\"
constexpr std::uint32_t RLFLAG_WIN32_UNC_PATH = 8;      // "\\server\share"
constexpr std::uint32_t RLFLAG_WIN32_NT_ESCAPED = 16;   // given with "\\?\"

}  // namespace rapidlane
