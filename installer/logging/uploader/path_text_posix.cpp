/*
 * On POSIX the native path is already a narrow string and is returned unchanged.
 */
#include "installer/logging/uploader/path_text.h"

namespace vantile::logging {

std::string path_text(const std::filesystem::path& path) { return path.native(); }

}  // namespace vantile::logging
