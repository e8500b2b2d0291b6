#pragma once

// What makes a search result a Cloud Files placeholder, and the long-path
// form of a path. Portable: no Windows types.

#include <cstdint>
#include <string>
#include <string_view>

namespace placemark {

// The path with "\\?\" in front, unless it begins with it already.
std::wstring with_long_path_prefix(std::wstring_view path);

// True when the attributes hold the reparse-point bit (0x400) and the tag is
// one of the sixteen cloud tags 0x9000001A, 0x9000101A, ... 0x9000F01A.
bool is_cloud_files_placeholder(std::uint32_t attributes, std::uint32_t reparse_tag);

}  // namespace placemark
