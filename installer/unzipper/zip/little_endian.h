/*
 * Builds unsigned integers from bytes stored low byte first, each width from two of the next
 * narrower, so neither host byte order nor pointer alignment matters.
 */
#pragma once

// Little-endian fields of ZIP records.

#include <cstddef>
#include <cstdint>

namespace vantile::unzipper::zip {

inline std::uint16_t load_u16(const std::byte* p) noexcept {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(p[0]) | std::to_integer<unsigned>(p[1]) << 8);
}

inline std::uint32_t load_u32(const std::byte* p) noexcept {
  return static_cast<std::uint32_t>(load_u16(p)) | static_cast<std::uint32_t>(load_u16(p + 2)) << 16;
}

// Reads p[0] through p[7]; all eight bytes must be readable.
inline std::uint64_t load_u64(const std::byte* p) noexcept {
  return static_cast<std::uint64_t>(load_u32(p)) | static_cast<std::uint64_t>(load_u32(p + 4)) << 32;
}

}  // namespace vantile::unzipper::zip
