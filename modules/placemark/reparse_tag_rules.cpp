/*
 * Pure rules on path text and search-result bits for the reparse-tag check.
 */
#include "modules/placemark/reparse_tag_rules.h"

namespace placemark {

namespace {

constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
// FILE_ATTRIBUTE_REPARSE_POINT, written out so no Windows header is needed.
constexpr std::uint32_t kReparsePointAttribute = 0x400;
// The cloud tags differ only in the bits 0xF000.
constexpr std::uint32_t kCloudTagVariantBits = 0xF000;
constexpr std::uint32_t kCloudTagWithAllVariantBits = 0x9000F01A;

}  // namespace

std::wstring with_long_path_prefix(std::wstring_view path) {
  if (path.starts_with(kLongPathPrefix)) return std::wstring(path);
  return std::wstring(kLongPathPrefix) + std::wstring(path);
}

bool is_cloud_files_placeholder(std::uint32_t attributes, std::uint32_t reparse_tag) {
  // Setting the variant bits first accepts exactly the sixteen cloud tags: 0x9000101A gives
  // 0x9000F01A, while 0xA000001A gives 0xA000F01A and fails.
  return (attributes & kReparsePointAttribute) != 0 &&
         (reparse_tag | kCloudTagVariantBits) == kCloudTagWithAllVariantBits;
}

}  // namespace placemark
