#pragma once

// How the stand-in maps the paths that Windows calls receive onto the host's
// file system.

#include <optional>
#include <string>
#include <string_view>

#include "windows.h"

namespace windows_standin {

// "\\?\" followed by an absolute host path gives that path; "\\?\" followed
// by anything else names nothing (nullopt). Other paths are taken as they
// are.
std::optional<std::wstring> host_path(std::wstring_view path);

enum class PathState { directory, file, missing, missing_parent };
PathState path_state(const std::wstring& path);

// ERROR_FILE_NOT_FOUND for a missing path, ERROR_PATH_NOT_FOUND when its
// parent is missing too.
DWORD missing_path_error(PathState state);

// The host file's id (its inode), or 0.
std::uint64_t file_id(const std::wstring& path);

}  // namespace windows_standin
