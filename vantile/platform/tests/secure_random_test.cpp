#include "vantile/platform/secure_random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace vantile::platform {
namespace {

TEST(FillSecureRandom, FillsTheWholeSpanWithFreshBytesEachTime) {
  // The last bytes of a larger request are where a short read would show.
  std::vector<std::uint8_t> first(4096, 0);
  std::vector<std::uint8_t> second(4096, 0);
  fill_secure_random(first);
  fill_secure_random(second);
  EXPECT_NE(first, second);
  const auto tail_is_zero = [](const std::vector<std::uint8_t>& bytes) {
    return std::all_of(bytes.end() - 32, bytes.end(), [](std::uint8_t b) { return b == 0; });
  };
  EXPECT_FALSE(tail_is_zero(first));
  EXPECT_FALSE(tail_is_zero(second));
}

}  // namespace
}  // namespace vantile::platform
