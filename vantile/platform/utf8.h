#pragma once

// Strict UTF-8 validation (no overlong forms, no surrogates, at most U+10FFFF).

#include <string_view>

namespace vantile::platform {

bool is_valid_utf8(std::string_view text) noexcept;

}  // namespace vantile::platform
