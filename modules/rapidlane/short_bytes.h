#pragma once

// Copying and comparing the short byte runs that path components are. A
// library call per component costs more than the work itself; runs of up to
// 16 bytes are moved in at most two overlapping words instead.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace rapidlane {
namespace detail {

// The first and the last word of a run of one to two words.
template <class Word>
struct WordEnds {
  Word head, tail;

  WordEnds(const unsigned char* run, std::size_t size) {
    std::memcpy(&head, run, sizeof(Word));
    std::memcpy(&tail, run + size - sizeof(Word), sizeof(Word));
  }
  void store(unsigned char* run, std::size_t size) const {
    std::memcpy(run, &head, sizeof(Word));
    std::memcpy(run + size - sizeof(Word), &tail, sizeof(Word));
  }
  bool operator==(const WordEnds& other) const { return ((head ^ other.head) | (tail ^ other.tail)) == 0; }
};

}  // namespace detail

inline void copy_bytes(void* to, const void* from, std::size_t size) {
  auto* out = static_cast<unsigned char*>(to);
  const auto* in = static_cast<const unsigned char*>(from);
  if (size > 16) {
    std::memcpy(out, in, size);
  } else if (size >= 8) {
    detail::WordEnds<std::uint64_t>(in, size).store(out, size);
  } else if (size >= 4) {
    detail::WordEnds<std::uint32_t>(in, size).store(out, size);
  } else {
    for (std::size_t i = 0; i < size; ++i) out[i] = in[i];
  }
}

inline bool bytes_equal(const void* a, const void* b, std::size_t size) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  if (size > 16) return std::memcmp(x, y, size) == 0;
  if (size >= 8) return detail::WordEnds<std::uint64_t>(x, size) == detail::WordEnds<std::uint64_t>(y, size);
  if (size >= 4) return detail::WordEnds<std::uint32_t>(x, size) == detail::WordEnds<std::uint32_t>(y, size);
  for (std::size_t i = 0; i < size; ++i) {
    if (x[i] != y[i]) return false;
  }
  return true;
}

}  // namespace rapidlane
