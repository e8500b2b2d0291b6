#include "installer/installer/win/temp_directory.h"

#include <windows.h>

#include "vantile/win/os_error.h"

namespace vantile::installer {

std::expected<std::filesystem::path, std::string> temp_directory() {
  std::wstring buffer(MAX_PATH + 1, L'\0');
  for (;;) {
    const DWORD length = ::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (length == 0) return std::unexpected(win::os_error_text(::GetLastError()));
    // A buffer too small gets the size it needs, terminator included.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(length);
  }
}

}  // namespace vantile::installer
