#pragma once

// The extraction: checks on archive and target, then every entry in
// central-directory order into the target. The first failure ends the run;
// what was extracted before it stays.

#include <expected>
#include <string_view>

#include "installer/unzipper/args.h"
#include "installer/unzipper/extract_error.h"
#include "installer/unzipper/os/file_system.h"

namespace vantile::unzipper {

inline constexpr std::string_view kLogModule = "VantileUnzipper";

// Entry data is copied to its file in pieces of this size.
inline constexpr std::size_t kPieceSize = 8 * 1024;

std::expected<void, ExtractError> extract_archive(const Args& args, FileSystem& file_system);

}  // namespace vantile::unzipper
