#pragma once

// Reading a whole log file into memory.

#include <expected>
#include <filesystem>
#include <string>

#include "installer/logging/uploader/system_error.h"

namespace vantile::logging {

// The file's bytes. Others may go on reading, writing or deleting it
// meanwhile. Blocks: call it from the blocking pool.
std::expected<std::string, SystemError> read_file_content(const std::filesystem::path& path);

}  // namespace vantile::logging
