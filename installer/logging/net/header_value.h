#pragma once

// Which bytes an HTTP header value may hold. Control bytes other than tab
// would let a value end the header line early or smuggle another header in,
// so they are refused; bytes from 128 up are passed through (obs-text).

#include <string_view>

namespace vantile::logging::net {

// False when the value holds a byte 0 to 8, 10 to 31 or 127.
bool is_valid_header_value(std::string_view value) noexcept;

}  // namespace vantile::logging::net
