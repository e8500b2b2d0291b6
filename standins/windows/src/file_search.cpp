// File search (kernel32): FindFirstFileW and FindClose over host paths, with
// the attributes and reparse tags of placeholder files that tests declared.

#include <cwchar>
#include <filesystem>
#include <system_error>

#include "handle_table.h"
#include "host_paths.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

extern "C" {

// Fills find_data for the named path itself, with no pattern matching. It returns a search handle
// that only FindClose releases. The argument checks run before the configured call failure.
HANDLE FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data) {
  if (!file_name || !find_data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (win32_call_fails(L"FindFirstFileW")) return INVALID_HANDLE_VALUE;
  const std::optional<std::wstring> path = host_path(file_name);
  if (!path) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  const PathState state = path_state(*path);
  // Both missing states end here. A missing parent gives ERROR_PATH_NOT_FOUND and a missing file
  // gives ERROR_FILE_NOT_FOUND.
  if (state != PathState::directory && state != PathState::file) {
    SetLastError(missing_path_error(state));
    return INVALID_HANDLE_VALUE;
  }

  WIN32_FIND_DATAW data{};
  data.dwFileAttributes =
      state == PathState::directory ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  std::error_code error;
  if (state == PathState::file) {
    // If file_size fails, the size fields stay zero because data was value-initialized.
    const auto size = static_cast<std::uint64_t>(std::filesystem::file_size(*path, error));
    if (!error) {
      // The size is split into two halves: 5 GiB (0x140000000) gives a high part of 1 and a low
      // part of 0x40000000.
      data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
      data.nFileSizeLow = static_cast<DWORD>(size);
    }
  }
  {
    // The placeholders map is read under the world lock. A declared placeholder replaces the
    // host-derived attributes and puts its reparse tag in dwReserved0.
    std::lock_guard lock(world_mutex());
    auto placeholder = world().placeholders.find(*path);
    if (placeholder != world().placeholders.end()) {
      data.dwFileAttributes = placeholder->second.attributes;
      data.dwReserved0 = placeholder->second.reparse_tag;
    }
  }
  const std::wstring name = std::filesystem::path(*path).filename().wstring();
  // At most MAX_PATH - 1 characters are copied, so the last element keeps the zero from
  // value-initialization. A longer name is cut short but still terminated.
  std::wcsncpy(data.cFileName, name.c_str(), MAX_PATH - 1);
  *find_data = data;
  return handle_table().insert(std::make_shared<SearchObject>(*path));
}

BOOL FindClose(HANDLE find_handle) {
  // The handle must be a search. CloseHandle refuses searches, so this is their only way to close.
  if (!handle_table().find_as<SearchObject>(find_handle, ObjectKind::search) ||
      !handle_table().erase(find_handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
