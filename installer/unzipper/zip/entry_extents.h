#pragma once

// The room entries take before the central directory. Every entry's local
// header and data must lie in front of the directory, and no two entries may
// share them: an archive whose directory points many entries at the same
// data (an "overlap bomb") would otherwise make a few kilobytes unpack to
// gigabytes. Checked in constant memory while the directory is walked once:
// the fixed local header, the name and the compressed data of all entries
// together must fit before the directory, which they always do when the
// entries lie one after the other, and never when two of them share bytes
// with nothing to spare.

#include <cstdint>
#include <expected>

#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

class EntryExtents {
 public:
  // `directory_offset`: where the directory starts, as the archive's own
  // offsets count (past any bytes in front of the archive).
  explicit EntryExtents(std::uint64_t directory_offset) : directory_offset_(directory_offset) {}

  // Adds one entry; an invalid-archive error when it runs into the
  // directory or when the entries so far cannot all fit before it.
  std::expected<void, ZipError> add(const CentralEntry& entry);

 private:
  std::uint64_t directory_offset_;
  std::uint64_t claimed_ = 0;  // the least room the entries so far take
};

}  // namespace vantile::unzipper::zip
