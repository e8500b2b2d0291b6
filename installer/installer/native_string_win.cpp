/*
 * On Windows both functions use the UTF-16 converters: the strict one for arguments, the lossy one
 * for paths shown in messages.
 */
#include "installer/installer/native_string.h"

#include "vantile/win/wide_string.h"

namespace vantile::installer {

std::optional<std::string> native_to_utf8(const NativeString& text) {
  return win::to_utf8(text);
}

std::string path_text(const std::filesystem::path& path) {
  return win::to_utf8_lossy(path.native());
}

}  // namespace vantile::installer
