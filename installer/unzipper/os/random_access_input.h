#pragma once

// What the ZIP reader needs of an archive: its size and reads at an offset.
// Positioned reads keep the central-directory walk and the entry data apart
// without seeking one shared file pointer back and forth.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper {

class RandomAccessInput {
 public:
  virtual ~RandomAccessInput() = default;

  virtual std::uint64_t size() const = 0;

  // Reads up to out.size() bytes at offset. Fewer come back only at the end
  // of the input: 0 at or past it.
  virtual std::expected<std::size_t, SystemError> read_at(std::uint64_t offset,
                                                          std::span<std::byte> out) = 0;
};

}  // namespace vantile::unzipper
