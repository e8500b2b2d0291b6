#pragma once

// CRC-32 as ZIP entries carry it (the polynomial of zlib's crc32()).

#include <cstddef>
#include <cstdint>
#include <span>

namespace vantile::unzipper::zip {

// The CRC-32 of everything seen so far followed by `data`; start from 0.
// Folds 64 bytes at a time with carry-less multiplication where the
// processor has it (x86-64 with PCLMULQDQ), zlib's tables otherwise.
std::uint32_t update_crc32(std::uint32_t crc, std::span<const std::byte> data);

}  // namespace vantile::unzipper::zip
