// The CRC-32 of entries: the folding path must agree with zlib's tables
// for every length, alignment and starting value.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "installer/unzipper/zip/crc32.h"

namespace vantile::unzipper::zip {
namespace {

// zlib's crc32_z is the reference; it continues from `crc` the way update_crc32 is expected to, so
// any starting value can be compared.
std::uint32_t reference(std::uint32_t crc, std::span<const std::byte> data) {
  return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

TEST(Crc32, AgreesWithZlibForEveryLengthAndAlignment) {
  // A fixed seed makes the data, and so any failing case, repeat on every run.
  std::mt19937 random(42);
  std::vector<std::byte> data(4096 + 64);
  for (auto& b : data) b = static_cast<std::byte>(random());
  // Offsets 0, 3, 6, 9, 12 and 15 shift where each piece starts; the buffer holds offset 15 with
  // size 1100.
  for (std::size_t offset = 0; offset < 16; offset += 3) {
    for (std::size_t size = 0; size <= 1100; ++size) {
      const auto piece = std::span(data).subspan(offset, size);
      ASSERT_EQ(update_crc32(0, piece), reference(0, piece)) << "offset " << offset << " size " << size;
      ASSERT_EQ(update_crc32(0xDEADBEEF, piece), reference(0xDEADBEEF, piece)) << size;
    }
  }
  EXPECT_EQ(update_crc32(0, data), reference(0, data));
}

TEST(Crc32, ChainsAcrossPieces) {
  const std::string text(100'000, 'z');
  const auto all = std::as_bytes(std::span(text));
  std::uint32_t crc = 0;
  // 100,000 bytes go in twelve 8192-byte pieces and a last one of 1696, each continuing from the
  // previous CRC.
  for (std::size_t at = 0; at < all.size(); at += 8192) crc = update_crc32(crc, all.subspan(at, std::min<std::size_t>(8192, all.size() - at)));
  EXPECT_EQ(crc, reference(0, all));
  EXPECT_EQ(update_crc32(0, std::as_bytes(std::span("123456789", 9))), 0xCBF43926u);  // the standard check value
}

}  // namespace
}  // namespace vantile::unzipper::zip
