#include "installer/unzipper/zip/entry_extents.h"

namespace vantile::unzipper::zip {
namespace {

constexpr std::uint64_t kLocalHeaderSize = 30;

}  // namespace

std::expected<void, ZipError> EntryExtents::add(const CentralEntry& entry) {
  // A local header holds the same name as the central record; its extra
  // field and a data descriptor only add to this, the least room the entry
  // takes.
  const std::uint64_t header = kLocalHeaderSize + entry.name_size;
  if (entry.local_header_offset > directory_offset_ ||
      header > directory_offset_ - entry.local_header_offset ||
      entry.compressed_size > directory_offset_ - entry.local_header_offset - header)
    return std::unexpected(ZipError::invalid("entry data overlaps the central directory"));
  // Both terms fit before the directory, so neither sum can wrap.
  const std::uint64_t room = header + entry.compressed_size;
  if (room > directory_offset_ - claimed_)
    return std::unexpected(
        ZipError::invalid("entries overlap: their data takes more room than lies before the central directory"));
  claimed_ += room;
  return {};
}

}  // namespace vantile::unzipper::zip
