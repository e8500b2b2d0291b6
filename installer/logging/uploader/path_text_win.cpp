/*
 * On Windows the UTF-16 native path is converted to UTF-8, lossily, so the conversion does not
 * fail.
 */
#include "installer/logging/uploader/path_text.h"

#include "vantile/win/wide_string.h"

namespace vantile::logging {

std::string path_text(const std::filesystem::path& path) { return win::to_utf8_lossy(path.native()); }

}  // namespace vantile::logging
