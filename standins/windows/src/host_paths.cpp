/*
 * Turns the paths that calls receive into host paths. It reports whether a path is a directory, a
 * file, or missing, and whether its parent exists. It maps the missing states to Windows error
 * codes and reads a file's inode as its id.
 */
#include "host_paths.h"

#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace windows_standin {

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";

std::string narrow(const std::wstring& path) { return std::filesystem::path(path).string(); }

}  // namespace

std::optional<std::wstring> host_path(std::wstring_view path) {
  // A path without the prefix is passed through unchanged, backslashes included.
  if (!path.starts_with(kLongPathPrefix)) return std::wstring(path);
  const std::wstring_view rest = path.substr(kLongPathPrefix.size());
  if (!rest.starts_with(L'/')) return std::nullopt;
  return std::wstring(rest);
}

PathState path_state(const std::wstring& path) {
  // An empty path counts as having no parent, so callers report ERROR_PATH_NOT_FOUND.
  if (path.empty()) return PathState::missing_parent;
  std::error_code error;
  const std::filesystem::path fs_path(path);
  // A status error is captured rather than thrown, so it falls through to the missing checks.
  const auto status = std::filesystem::status(fs_path, error);
  if (std::filesystem::is_directory(status)) return PathState::directory;
  if (std::filesystem::exists(status)) return PathState::file;
  const std::filesystem::path parent = fs_path.parent_path();
  // A bare name such as "a" has an empty parent and so counts as missing, not missing_parent.
  if (parent.empty() || std::filesystem::is_directory(parent, error)) return PathState::missing;
  return PathState::missing_parent;
}

DWORD missing_path_error(PathState state) {
  return state == PathState::missing_parent ? ERROR_PATH_NOT_FOUND : ERROR_FILE_NOT_FOUND;
}

std::uint64_t file_id(const std::wstring& path) {
  struct stat info {};
  // If stat fails, 0 is returned.
  if (::stat(narrow(path).c_str(), &info) != 0) return 0;
  return static_cast<std::uint64_t>(info.st_ino);
}

}  // namespace windows_standin
