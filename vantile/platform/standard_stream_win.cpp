/*
 * Writes UTF-8 text to the process's standard output or error handle. A console handle receives
 * the text converted to UTF-16 through WriteConsoleW. Any other handle, such as a pipe or a file,
 * gets the raw bytes through WriteFile.
 */
#include <windows.h>

#include "vantile/platform/standard_stream.h"
#include "vantile/win/wide_string.h"

namespace vantile::platform {

bool write_standard_stream(StandardStream stream, std::string_view utf8) noexcept {
  const HANDLE handle =
      ::GetStdHandle(stream == StandardStream::output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  if (utf8.empty()) return true;

  DWORD mode = 0;
  if (::GetConsoleMode(handle, &mode)) {
    const std::wstring wide = win::to_wide(utf8);
    DWORD written = 0;
    return ::WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                           nullptr) != 0;
  }
  while (!utf8.empty()) {
    DWORD written = 0;
    // A zero-byte write counts as failure, so the loop cannot spin forever on a stream that
    // accepts nothing.
    if (!::WriteFile(handle, utf8.data(), static_cast<DWORD>(utf8.size()), &written, nullptr) ||
        written == 0)
      return false;
    utf8.remove_prefix(written);
  }
  return true;
}

}  // namespace vantile::platform
