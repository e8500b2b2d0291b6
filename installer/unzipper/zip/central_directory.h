#pragma once

// Walking the central directory record by record. Only the current record is
// held, so memory stays the same whatever the number of entries.

#include <cstdint>
#include <expected>
#include <string>
#include <vector>

#include "installer/unzipper/zip/buffered_input.h"
#include "installer/unzipper/zip/central_directory_location.h"
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

inline constexpr std::uint16_t kMethodStored = 0;
inline constexpr std::uint16_t kMethodDeflated = 8;

struct CentralEntry {
  std::string name;  // UTF-8
  std::uint16_t name_size = 0;  // of the name as stored, in bytes
  std::uint16_t flags = 0;
  std::uint16_t method = 0;
  std::uint32_t crc32 = 0;
  std::uint64_t compressed_size = 0;
  std::uint64_t uncompressed_size = 0;
  std::uint64_t local_header_offset = 0;  // relative to the archive's start

  bool encrypted() const noexcept { return (flags & 0x0001) != 0; }
  // A directory entry: its stored name ends with a separator.
  bool is_directory() const noexcept {
    return !name.empty() && (name.back() == '/' || name.back() == '\\');
  }
};

class CentralDirectoryCursor {
 public:
  CentralDirectoryCursor(RandomAccessInput& input, const CentralDirectoryLocation& location);

  // Reads the next record into `entry`, reusing its storage. false after the
  // last one. A record that does not parse, or that reaches past the
  // directory, is an invalid archive.
  std::expected<bool, ZipError> next(CentralEntry& entry);

 private:
  std::expected<void, ZipError> read_field(std::size_t length);

  BufferedInput input_;
  CentralDirectoryLocation location_;
  std::uint64_t index_ = 0;
  std::vector<std::byte> field_;  // the current record's name or extra field
};

}  // namespace vantile::unzipper::zip
