/*
 * Runs the path check in two passes: a lexical scan for ".." that queries nothing, then a walk
 * that asks the injected query about each growing prefix and stops at the first symbolic link or
 * junction. display_text renders either failure with the checked path.
 */
#include "installer/installer/executable_path.h"

#include <fmt/format.h>

#include <algorithm>

#include "installer/installer/native_string.h"

namespace vantile::installer {

namespace {

constexpr std::uint32_t kReparsePointAttribute = 0x400;   // FILE_ATTRIBUTE_REPARSE_POINT
constexpr std::uint32_t kNameSurrogateBit = 0x20000000;  // IsReparseTagNameSurrogate

}  // namespace

std::string ExecutablePathError::display_text() const {
  const char* what = kind == Kind::ParentDirectoryReference
                         ? "executable path contains parent directory reference: {}"
                         : "executable path traverses a symlink: {}";
  // fmt::runtime is needed because the format string is picked at run time and cannot be checked
  // at compile time.
  return fmt::format(fmt::runtime(what), path_text(path));
}

bool is_name_surrogate(const FileAttributeTag& entry) noexcept {
  return (entry.attributes & kReparsePointAttribute) != 0 &&
         (entry.reparse_tag & kNameSurrogateBit) != 0;
}

std::expected<void, ExecutablePathError> check_executable_path(const std::filesystem::path& path,
                                                               const FileAttributeQuery& query) {
  using Kind = ExecutablePathError::Kind;
  if (std::ranges::any_of(path, [](const std::filesystem::path& part) { return part == ".."; }))
    return std::unexpected(ExecutablePathError{Kind::ParentDirectoryReference, path});

  std::filesystem::path built;
  for (const std::filesystem::path& part : path) {
    // For C:\A\b.exe the parts are "C:", "\", "A", "b.exe", so the queries go to C:, C:\, C:\A and
    // C:\A\b.exe in that order.
    built /= part;
    const std::optional<FileAttributeTag> entry = query(built);
    if (entry && is_name_surrogate(*entry))
      return std::unexpected(ExecutablePathError{Kind::SymlinkTraversal, path});
  }
  return {};
}

}  // namespace vantile::installer
