#pragma once

// Sequential reading over a RandomAccessInput through one buffer. A run of
// small reads (headers, names) costs one system call per buffer fill, and
// entries that lie one after another in the archive usually share a fill.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "installer/unzipper/os/random_access_input.h"

namespace vantile::unzipper::zip {

class BufferedInput {
 public:
  BufferedInput(RandomAccessInput& input, std::size_t capacity);

  std::uint64_t position() const noexcept { return position_; }

  // Buffered bytes stay valid when the new position lies among them.
  void seek(std::uint64_t offset) noexcept { position_ = offset; }

  // Up to `max` bytes at the position, without copying; fills the buffer when
  // the position lies outside it. Empty only at the end of the input. The
  // view stays valid until the next peek or read.
  std::expected<std::span<const std::byte>, SystemError> peek(std::size_t max);

  void consume(std::size_t count) noexcept { position_ += count; }

  // Copies up to out.size() bytes; fewer only at the end of the input.
  std::expected<std::size_t, SystemError> read(std::span<std::byte> out);

 private:
  RandomAccessInput& input_;
  std::unique_ptr<std::byte[]> buffer_;
  std::size_t capacity_;
  std::uint64_t buffer_offset_ = 0;
  std::size_t buffer_length_ = 0;
  std::uint64_t position_ = 0;
};

}  // namespace vantile::unzipper::zip
