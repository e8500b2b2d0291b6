/*
 * Serves sequential peeks and reads from one buffer window over a random-access input. peek
 * refills the window at the current position when that position falls outside it, and read loops
 * over peek and consume until the output is full or the input ends.
 */
#include "installer/unzipper/zip/buffered_input.h"

#include <algorithm>
#include <cstring>

namespace vantile::unzipper::zip {

BufferedInput::BufferedInput(RandomAccessInput& input, std::size_t capacity)
    : input_(input), buffer_(std::make_unique_for_overwrite<std::byte[]>(capacity)), capacity_(capacity) {}

std::expected<std::span<const std::byte>, SystemError> BufferedInput::peek(std::size_t max) {
  if (position_ < buffer_offset_ || position_ >= buffer_offset_ + buffer_length_) {
    buffer_offset_ = position_;
    // Cleared before the read, so a failed read leaves an empty window rather than old bytes filed
    // under the new offset.
    buffer_length_ = 0;
    auto got = input_.read_at(position_, std::span(buffer_.get(), capacity_));
    if (!got) return std::unexpected(std::move(got.error()));
    buffer_length_ = *got;
  }
  const auto start = static_cast<std::size_t>(position_ - buffer_offset_);
  return std::span<const std::byte>(buffer_.get() + start, std::min(max, buffer_length_ - start));
}

std::expected<std::size_t, SystemError> BufferedInput::read(std::span<std::byte> out) {
  std::size_t total = 0;
  while (total < out.size()) {
    auto available = peek(out.size() - total);
    if (!available) return std::unexpected(std::move(available.error()));
    // An empty view means the input has ended, so the loop stops short instead of spinning.
    if (available->empty()) break;
    std::memcpy(out.data() + total, available->data(), available->size());
    total += available->size();
    consume(available->size());
  }
  return total;
}

}  // namespace vantile::unzipper::zip
