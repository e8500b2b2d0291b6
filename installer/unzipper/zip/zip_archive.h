#pragma once

// Opening an archive for extraction.

#include <expected>

#include "installer/unzipper/os/random_access_input.h"
#include "installer/unzipper/zip/central_directory_location.h"
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

// Locates the central directory and walks it once, record by record, so a
// damaged directory, or entries that overlap each other or the directory
// (EntryExtents), are reported before anything is extracted. Walk it again
// with a CentralDirectoryCursor to read the entries.
std::expected<CentralDirectoryLocation, ZipError> open_archive(RandomAccessInput& input);

}  // namespace vantile::unzipper::zip
