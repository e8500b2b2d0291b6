#include "installer/unzipper/zip/crc32.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace vantile::unzipper::zip {
namespace {

std::uint32_t table_crc32(std::uint32_t crc, const std::byte* data, std::size_t size) {
  return static_cast<std::uint32_t>(::crc32_z(crc, reinterpret_cast<const Bytef*>(data), size));
}

#if defined(__x86_64__)

// Folding by carry-less multiplication, in the bit-reflected domain of this
// CRC: four 128-bit lanes fold 64 bytes per round, then fold into one lane,
// down to 64 bits, and a Barrett reduction gives the 32-bit remainder. The
// constants are powers of x modulo the polynomial (x^(4*128+32), x^(4*128-32),
// x^(128+32), x^(128-32), x^64) and the polynomial with its Barrett quotient.
// `state` is the register as it runs (the CRC value inverted); `size` is at
// least 64 and a multiple of 16.
#define VANTILE_FOLDING __attribute__((target("pclmul,sse4.1")))

VANTILE_FOLDING inline __m128i load(const std::byte* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }

// One lane carried 128 bits further (by the distance `constants` encode)
// and combined with the data there.
VANTILE_FOLDING inline __m128i fold(__m128i lane, __m128i constants, __m128i next) {
  const __m128i low = _mm_clmulepi64_si128(lane, constants, 0x00);
  const __m128i high = _mm_clmulepi64_si128(lane, constants, 0x11);
  return _mm_xor_si128(_mm_xor_si128(high, low), next);
}

VANTILE_FOLDING std::uint32_t fold_crc32(std::uint32_t state, const std::byte* data, std::size_t size) {
  const __m128i by4 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i by1 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i to64 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

  __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(state)));
  __m128i x2 = load(data + 16);
  __m128i x3 = load(data + 32);
  __m128i x4 = load(data + 48);
  data += 64;
  size -= 64;
  for (; size >= 64; data += 64, size -= 64) {
    x1 = fold(x1, by4, load(data));
    x2 = fold(x2, by4, load(data + 16));
    x3 = fold(x3, by4, load(data + 32));
    x4 = fold(x4, by4, load(data + 48));
  }
  x1 = fold(x1, by1, x2);
  x1 = fold(x1, by1, x3);
  x1 = fold(x1, by1, x4);
  for (; size >= 16; data += 16, size -= 16) x1 = fold(x1, by1, load(data));

  // 128 bits to 64, then to 32 by Barrett reduction.
  __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, by1, 0x10));
  x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), to64, 0x00), _mm_srli_si128(x, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  return static_cast<std::uint32_t>(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

bool has_folding() {
  static const bool available = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return available;
}

#endif

}  // namespace

std::uint32_t update_crc32(std::uint32_t crc, std::span<const std::byte> data) {
#if defined(__x86_64__)
  if (data.size() >= 64 && has_folding()) {
    const std::size_t folded = data.size() & ~std::size_t{15};
    crc = ~fold_crc32(~crc, data.data(), folded);
    data = data.subspan(folded);
  }
#endif
  return table_crc32(crc, data.data(), data.size());
}

}  // namespace vantile::unzipper::zip
