#pragma once

// Recognises the root of an absolute win32 path: a drive ("C:\"), a UNC
// share ("\\server\share"), either of them behind the "\\?\" prefix
// ("\\?\C:\", "\\?\UNC\server\share"). Free of the interpreter so that any
// text type can be scanned: `at(i)` returns the code point at index i.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "path_flags.h"

namespace rapidlane {

struct Win32Root {
  std::size_t end;      // index just past the root text
  std::uint32_t flags;  // RLFLAG_ bits of the root
};

namespace win32_root_detail {
constexpr std::uint32_t kDriveFlags = RLFLAG_ROOT_HAS_SLASH | RLFLAG_WIN32 | RLFLAG_WIN32_DRIVE_LETTER;
constexpr std::uint32_t kUncFlags = RLFLAG_WIN32 | RLFLAG_WIN32_UNC_PATH;
constexpr std::uint32_t kEscapedFlag = RLFLAG_WIN32_NT_ESCAPED;

inline bool is_ascii_letter(char32_t c) { return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z'); }
inline bool is_letter(char32_t c, char32_t upper) { return c == upper || c == upper + (U'a' - U'A'); }
}  // namespace win32_root_detail

template <class At>
std::optional<Win32Root> scan_win32_root(At at, std::size_t length) {
  using namespace win32_root_detail;
  const char32_t backslash = U'\\';
  bool prefixed = false;
  std::size_t p = 0;
  std::optional<std::size_t> unc_start;

  if (length >= 4 && at(0) == backslash && at(1) == backslash && at(2) == U'?' && at(3) == backslash) {
    prefixed = true;
    p = 4;
    if (length >= 8 && is_letter(at(4), U'U') && is_letter(at(5), U'N') && is_letter(at(6), U'C') &&
        at(7) == backslash) {
      unc_start = 8;
    }
  }
  const std::uint32_t escaped = prefixed ? kEscapedFlag : 0;
  if (!unc_start) {
    if (length - p >= 3 && is_ascii_letter(at(p)) && at(p + 1) == U':' && at(p + 2) == backslash) {
      return Win32Root{p + 3, kDriveFlags | escaped};
    }
    if (prefixed || length < 2 || at(0) != backslash || at(1) != backslash) return std::nullopt;
    unc_start = 2;
  }

  // UNC: a non-empty server name, a backslash, a non-empty share name.
  std::size_t i = *unc_start;
  while (i < length && at(i) != backslash) ++i;
  if (i == length || i == *unc_start) return std::nullopt;
  const std::size_t share_start = i + 1;
  std::size_t end = share_start;
  while (end < length && at(end) != backslash) ++end;
  if (end == share_start) return std::nullopt;
  return Win32Root{end, kUncFlags | escaped};
}

}  // namespace rapidlane
