#include "installer/unzipper/zip/zip_archive.h"

#include "installer/unzipper/zip/central_directory.h"

namespace vantile::unzipper::zip {

std::expected<CentralDirectoryLocation, ZipError> open_archive(RandomAccessInput& input) {
  auto location = locate_central_directory(input);
  if (!location) return location;
  CentralDirectoryCursor cursor(input, *location);
  CentralEntry entry;
  for (;;) {
    auto more = cursor.next(entry);
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return location;
  }
}

}  // namespace vantile::unzipper::zip
