#pragma once

// Splitting one-byte text at a separator byte, 16 bytes at a time where the
// processor can compare that many at once: path texts are split on every
// construction, and a byte-by-byte scan was a good part of that.

#include <cstddef>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rapidlane {

// Calls piece(piece_start, piece_end) for each piece of data[start, end)
// between the separators, in order, as str.split gives them (so there is
// always at least one). Stops early, returning false, when piece does.
template <class Piece>
bool split_bytes(const unsigned char* data, std::ptrdiff_t start, std::ptrdiff_t end, unsigned char separator,
                 Piece&& piece) {
  std::ptrdiff_t piece_start = start;
  std::ptrdiff_t i = start;
#if defined(__SSE2__)
  const __m128i needle = _mm_set1_epi8(static_cast<char>(separator));
  for (; end - i >= 16; i += 16) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, needle)));
    while (hits) {
      const std::ptrdiff_t at = i + __builtin_ctz(hits);
      if (!piece(piece_start, at)) return false;
      piece_start = at + 1;
      hits &= hits - 1;
    }
  }
#endif
  for (; i < end; ++i) {
    if (data[i] != separator) continue;
    if (!piece(piece_start, i)) return false;
    piece_start = i + 1;
  }
  return piece(piece_start, end);
}

}  // namespace rapidlane
