#pragma once

// A path as plain UTF-8 text for messages. Windows paths are UTF-16 and may
// hold unpaired surrogates; those become U+FFFD instead of failing.

#include <filesystem>
#include <string>

namespace vantile::logging {

std::string path_text(const std::filesystem::path& path);

}  // namespace vantile::logging
