#pragma once

// Creating a directory together with every missing parent.

#include <expected>
#include <string_view>

#include "installer/unzipper/os/file_system.h"

namespace vantile::unzipper {

// An existing directory is no error; an existing file in its place is. The
// parents are found textually (parent_path), so "a/../b" creates "a/.." as
// the system resolves it.
std::expected<void, SystemError> create_directories(FileSystem& file_system, std::string_view path);

}  // namespace vantile::unzipper
