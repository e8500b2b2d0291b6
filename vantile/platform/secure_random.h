#pragma once

// Bytes from the operating system's cryptographically strong generator.

#include <cstdint>
#include <span>

namespace vantile::platform {

// Throws std::system_error if the system cannot supply random bytes, which a
// working system never does.
void fill_secure_random(std::span<std::uint8_t> bytes);

}  // namespace vantile::platform
