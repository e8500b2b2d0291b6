/*
 * Opens an archive by locating its central directory, then walking every entry and checking that
 * its extents fit; the first error stops the walk, so success means all entries passed.
 */
#include "installer/unzipper/zip/zip_archive.h"

#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/entry_extents.h"

namespace vantile::unzipper::zip {

std::expected<CentralDirectoryLocation, ZipError> open_archive(RandomAccessInput& input) {
  auto location = locate_central_directory(input);
  if (!location) return location;
  CentralDirectoryCursor cursor(input, *location);
  // The bound is the directory's offset measured from the archive's start.
  EntryExtents extents(location->offset - location->archive_offset);
  CentralEntry entry;
  for (;;) {
    auto more = cursor.next(entry);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return location;
    if (auto fits = extents.add(entry); !fits) return std::unexpected(std::move(fits.error()));
  }
}

}  // namespace vantile::unzipper::zip
