#pragma once

// The program apart from where its command line comes from.

#include <span>
#include <string>

#include "installer/unzipper/os/file_system.h"

namespace vantile::unzipper {

// Parses the command line (program name first), extracts, and reports a
// failure as "Error: {}\n" on standard error. Returns the exit code.
int run_unzipper(std::span<const std::string> command_line, FileSystem& file_system);

}  // namespace vantile::unzipper
