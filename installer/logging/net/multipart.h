#pragma once

// The multipart/form-data body of one log upload: the updater id as the field
// "updater_id" and the file as the field "file". Texts go in byte for byte,
// without quoting or escaping, so the receiver sees exactly the file name and
// the content the caller passed.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantile::logging::net {

// The exact length of the body build_multipart_body makes for these parts.
std::size_t multipart_body_size(std::string_view updater_id, std::string_view file_name,
                                std::string_view content, std::string_view boundary) noexcept;

// Builds the body in one allocation of its exact size.
std::string build_multipart_body(std::string_view updater_id, std::string_view file_name,
                                 std::string_view content, std::string_view boundary);

}  // namespace vantile::logging::net
