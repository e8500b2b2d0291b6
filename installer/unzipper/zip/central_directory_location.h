#pragma once

// Finding the central directory from the end of an archive: the end of
// central directory record and, for ZIP64 archives, its locator and the
// ZIP64 end record that replaces its counts, size and offset.

#include <cstddef>
#include <cstdint>
#include <expected>

#include "installer/unzipper/os/random_access_input.h"
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

// The fixed part of a central-directory record, before its name, extra
// field and comment: no record is smaller.
inline constexpr std::size_t kCentralRecordSize = 46;

struct CentralDirectoryLocation {
  std::uint64_t entry_count = 0;
  std::uint64_t offset = 0;  // of the first record, in the file
  std::uint64_t size = 0;
  // Bytes in front of the archive proper (a self-extractor stub, say): every
  // offset the archive stores is relative to them.
  std::uint64_t archive_offset = 0;
};

std::expected<CentralDirectoryLocation, ZipError> locate_central_directory(RandomAccessInput& input);

}  // namespace vantile::unzipper::zip
