#pragma once

// Strict UTF-8 validation (no overlong forms, no surrogates, at most U+10FFFF)
// and the encoding of one code point.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantile::platform {

bool is_valid_utf8(std::string_view text) noexcept;

// Length of the valid UTF-8 sequence at the start of text (1 to 4), or 0 when
// it does not start with one (and for an empty text).
std::size_t utf8_sequence_length(std::string_view text) noexcept;

// Appends the code point's UTF-8 form (one to four bytes). The caller passes
// a Unicode scalar value; nothing here checks it.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace vantile::platform
