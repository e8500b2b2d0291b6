#include "installer/logging/uploader/boundary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string_view>

namespace vantile::logging {
namespace {

constexpr std::string_view kAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

TEST(MultipartBoundary, HasTheFixedFrameAndDiffersEachTime) {
  const std::string first = make_multipart_boundary();
  const std::string second = make_multipart_boundary();
  for (const std::string& boundary : {first, second}) {
    SCOPED_TRACE(boundary);
    EXPECT_EQ(boundary.size(), kMultipartBoundaryLength);
    EXPECT_TRUE(boundary.starts_with("--MultipartBoundary--"));
    EXPECT_TRUE(boundary.ends_with("--"));
    const std::string_view middle = std::string_view(boundary).substr(21, 42);
    EXPECT_TRUE(std::all_of(middle.begin(), middle.end(),
                            [](char c) { return kAlphabet.find(c) != std::string_view::npos; }));
  }
  EXPECT_NE(first, second);
}

TEST(RandomAlphanumeric, GivesTheCountAskedFor) {
  EXPECT_EQ(random_alphanumeric(0), "");
  const std::string many = random_alphanumeric(5000);
  EXPECT_EQ(many.size(), 5000u);
  // 5000 draws from 62 characters leave none out unless the draw is broken
  // (the chance of missing one is below 1e-30).
  for (const char c : kAlphabet) EXPECT_NE(many.find(c), std::string::npos) << c;
}

TEST(RandomAlphanumeric, GivesEveryCharacterTheSameChance) {
  // Every byte value once: the 248 accepted ones must hit each of the 62
  // characters exactly four times; the 8 values above are dropped.
  std::uint8_t next = 0;
  std::size_t calls = 0;
  const auto counting_source = [&](std::span<std::uint8_t> bytes) {
    ++calls;
    for (std::uint8_t& byte : bytes) byte = next++;
  };
  const std::string drawn = detail::random_alphanumeric(248, counting_source);
  ASSERT_EQ(drawn.size(), 248u);
  std::map<char, int> counts;
  for (const char c : drawn) ++counts[c];
  EXPECT_EQ(counts.size(), kAlphabet.size());
  for (const auto& [c, count] : counts) EXPECT_EQ(count, 4) << c;
  EXPECT_EQ(calls, 4u);  // 256 bytes were needed for 248 characters
}

}  // namespace
}  // namespace vantile::logging
