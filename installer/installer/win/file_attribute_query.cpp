/*
 * Opens a path's own entry, not a link's target, with read-attributes access only, and reads back
 * its attributes and reparse tag. The one-argument checked_command runs the shared path check with
 * this query.
 */
#include "installer/installer/win/file_attribute_query.h"

#include <windows.h>

#include "vantile/win/unique_handle.h"

namespace vantile::installer {

std::optional<FileAttributeTag> query_file_attribute_tag(const std::filesystem::path& path) {
  // FILE_FLAG_OPEN_REPARSE_POINT opens a link or junction itself;
  // FILE_FLAG_BACKUP_SEMANTICS lets directories open at all.
  const win::UniqueFile file(::CreateFileW(
      path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) return std::nullopt;
  FILE_ATTRIBUTE_TAG_INFO info{};
  // A failed open and a failed query both give nullopt, so callers cannot tell the two apart.
  if (!::GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof info))
    return std::nullopt;
  return FileAttributeTag{info.FileAttributes, info.ReparseTag};
}

std::expected<Command, ExecutablePathError> checked_command(const std::filesystem::path& program) {
  return checked_command(program, query_file_attribute_tag);
}

}  // namespace vantile::installer
