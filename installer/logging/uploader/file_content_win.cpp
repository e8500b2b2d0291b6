#include <windows.h>

#include <algorithm>
#include <limits>
#include <new>

#include "installer/logging/uploader/file_content.h"
#include "vantile/win/unique_handle.h"

namespace vantile::logging {

std::expected<std::string, SystemError> read_file_content(const std::filesystem::path& path) {
  const win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_READ,
                                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!file) return std::unexpected(SystemError::from_win32(::GetLastError()));

  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file.get(), &size)) return std::unexpected(SystemError::from_win32(::GetLastError()));

  std::string content;
  try {
    // The size is a hint: the file may still grow or shrink while it is
    // read. One byte more than it lets the usual case end after one read
    // that fills the file and one that finds its end.
    content.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t filled = 0;
    for (;;) {
      if (content.size() == filled) content.resize(filled * 2);
      const DWORD want = static_cast<DWORD>(
          std::min<std::size_t>(content.size() - filled, std::numeric_limits<DWORD>::max()));
      DWORD got = 0;
      if (!::ReadFile(file.get(), content.data() + filled, want, &got, nullptr))
        return std::unexpected(SystemError::from_win32(::GetLastError()));
      if (got == 0) break;
      filled += got;
    }
    content.resize(filled);
  } catch (const std::bad_alloc&) {
    return std::unexpected(SystemError::from_win32(ERROR_NOT_ENOUGH_MEMORY));
  } catch (const std::length_error&) {
    return std::unexpected(SystemError::from_win32(ERROR_NOT_ENOUGH_MEMORY));
  }
  return content;
}

}  // namespace vantile::logging
