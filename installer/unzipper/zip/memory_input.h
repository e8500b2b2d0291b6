/*
 * Serves an archive's bytes from a span it does not own, so those bytes must outlive the input; a
 * read at or past the end yields zero bytes, not an error.
 */
#pragma once

// An archive held in memory: for tests and the fuzzer.

#include <algorithm>
#include <cstring>

#include "installer/unzipper/os/random_access_input.h"

namespace vantile::unzipper::zip {

class MemoryInput final : public RandomAccessInput {
 public:
  explicit MemoryInput(std::span<const std::byte> bytes) noexcept : bytes_(bytes) {}

  std::uint64_t size() const override { return bytes_.size(); }

  std::expected<std::size_t, SystemError> read_at(std::uint64_t offset,
                                                  std::span<std::byte> out) override {
    if (offset >= bytes_.size()) return 0;
    // Clamps to what is left: with 10 bytes, offset 8 and a 4-byte `out`, it copies 2.
    const std::size_t count = std::min<std::uint64_t>(out.size(), bytes_.size() - offset);
    if (count != 0) std::memcpy(out.data(), bytes_.data() + offset, count);
    return count;
  }

 private:
  std::span<const std::byte> bytes_;
};

}  // namespace vantile::unzipper::zip
