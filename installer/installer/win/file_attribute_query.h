#pragma once

// The system's side of the executable path check.

#include <filesystem>
#include <optional>

#include "installer/installer/command.h"
#include "installer/installer/executable_path.h"

namespace vantile::installer {

// Attributes and reparse tag of the entry itself (a link is not followed);
// nullopt when it cannot be opened or queried.
std::optional<FileAttributeTag> query_file_attribute_tag(const std::filesystem::path& path);

// checked_command against the real file system.
std::expected<Command, ExecutablePathError> checked_command(const std::filesystem::path& program);

}  // namespace vantile::installer
