#include "installer/unzipper/create_directories.h"

#include <vector>

#include "installer/unzipper/path_components.h"

namespace vantile::unzipper {
namespace {

bool is_directory(FileSystem& file_system, std::string_view path) {
  const auto attributes = file_system.attributes(path);
  return attributes && attributes->directory;
}

}  // namespace

std::expected<void, SystemError> create_directories(FileSystem& file_system, std::string_view path) {
  // Walk up until a level can be made or already exists, then make the
  // missing levels on the way back down. A loop rather than recursion: an
  // entry name may hold thousands of levels.
  std::vector<std::string_view> missing;
  for (std::string_view level = path; !level.empty();) {
    auto made = file_system.create_directory(level);
    if (made) break;
    if (made.error().kind != SystemErrorKind::NotFound) {
      if (is_directory(file_system, level)) break;
      return made;
    }
    const auto parent = parent_path(level);
    if (!parent) return made;
    missing.push_back(level);
    level = *parent;
  }
  for (auto level = missing.rbegin(); level != missing.rend(); ++level) {
    auto made = file_system.create_directory(*level);
    if (!made && !is_directory(file_system, *level)) return made;
  }
  return {};
}

}  // namespace vantile::unzipper
