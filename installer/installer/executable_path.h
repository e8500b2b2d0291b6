#pragma once

// The safety check on a program's path before it is started: no ".." and no
// symbolic link or junction anywhere along it.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace vantile::installer {

struct ExecutablePathError {
  enum class Kind { ParentDirectoryReference, SymlinkTraversal };
  Kind kind;
  std::filesystem::path path;  // the executable path that was checked

  std::string display_text() const;
  bool operator==(const ExecutablePathError&) const = default;
};

// What the check needs to know of one entry, read without following links.
struct FileAttributeTag {
  std::uint32_t attributes = 0;   // FILE_ATTRIBUTE_*
  std::uint32_t reparse_tag = 0;  // meaningful only for reparse points
};

// Queries an entry; nullopt when it cannot be queried (missing, no access).
// query_file_attribute_tag (win/file_attribute_query.h) asks the system.
using FileAttributeQuery =
    std::function<std::optional<FileAttributeTag>(const std::filesystem::path&)>;

// True for symbolic links and junctions: reparse points whose tag has the
// name-surrogate bit.
bool is_name_surrogate(const FileAttributeTag& entry) noexcept;

// Fails on a ".." component anywhere in the path, then queries the path
// built up component by component (prefix, root, each name) and fails on the
// first name surrogate. Entries that cannot be queried are passed over.
std::expected<void, ExecutablePathError> check_executable_path(const std::filesystem::path& path,
                                                               const FileAttributeQuery& query);

}  // namespace vantile::installer
