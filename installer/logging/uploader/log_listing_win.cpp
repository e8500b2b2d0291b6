#include <windows.h>

#include "installer/logging/uploader/uploader.h"
#include "vantile/win/find_handle.h"
#include "vantile/win/wide_string.h"

namespace vantile::logging {

std::expected<std::vector<LogFile>, SystemError> Uploader::list_log_files(
    const std::filesystem::path& directory) const noexcept try {
  WIN32_FIND_DATAW entry{};
  const std::filesystem::path pattern = directory / L"*";
  const win::UniqueFind search(::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry,
                                                  FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
  if (!search) {
    const DWORD error = ::GetLastError();
    // A directory without even "." and ".." (a drive root, for example).
    if (error == ERROR_FILE_NOT_FOUND) return std::vector<LogFile>{};
    return std::unexpected(SystemError::from_win32(error));
  }

  std::vector<LogFile> files;
  do {
    // dwReserved0 holds the reparse tag when the entry is a reparse point.
    if (!is_listed_as_file(entry.dwFileAttributes, entry.dwReserved0)) continue;
    std::string name = win::to_utf8_lossy(entry.cFileName);
    if (name_matches(filename_regex_, name)) files.push_back(LogFile{directory / entry.cFileName, std::move(name)});
  } while (::FindNextFileW(search.get(), &entry));

  const DWORD error = ::GetLastError();
  if (error != ERROR_NO_MORE_FILES) return std::unexpected(SystemError::from_win32(error));
  return files;
} catch (...) {
  // Names and paths that do not fit in memory, or a pattern too complex to
  // search with: the listing ends there, as on any other error.
  return std::unexpected(SystemError::from_exception(std::current_exception()));
}

}  // namespace vantile::logging
