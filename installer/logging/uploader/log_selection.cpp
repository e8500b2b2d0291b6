#include "installer/logging/uploader/log_selection.h"

#include <algorithm>

namespace vantile::logging {

bool is_listed_as_file(std::uint32_t attributes, std::uint32_t reparse_tag) noexcept {
  if (attributes & kAttributeDirectory) return false;
  if ((attributes & kAttributeReparsePoint) && (reparse_tag & kReparseTagNameSurrogate)) return false;
  return true;
}

bool name_matches(const std::regex& pattern, std::string_view name) {
  return std::regex_search(name.begin(), name.end(), pattern);
}

void keep_first_by_name(std::vector<LogFile>& files, std::size_t max_files) {
  // UTF-8 byte order is code point order, so comparing the names' bytes as
  // unsigned values orders them by character code.
  std::sort(files.begin(), files.end(), [](const LogFile& a, const LogFile& b) {
    return std::lexicographical_compare(
        a.name.begin(), a.name.end(), b.name.begin(), b.name.end(),
        [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
  });
  if (files.size() > max_files) files.resize(max_files);
}

}  // namespace vantile::logging
