/*
 * On POSIX a native argument is already bytes, so conversion only checks UTF-8 and copies, and
 * paths print unchanged.
 */
#include "installer/installer/native_string.h"

#include "vantile/platform/utf8.h"

namespace vantile::installer {

std::optional<std::string> native_to_utf8(const NativeString& text) {
  if (!platform::is_valid_utf8(text)) return std::nullopt;
  return text;
}

std::string path_text(const std::filesystem::path& path) { return path.native(); }

}  // namespace vantile::installer
