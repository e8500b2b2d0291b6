// The placeholder rule of the reparse-tag check and the long-path prefix.

#include "modules/placemark/reparse_tag_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace placemark {
namespace {

constexpr std::uint32_t kReparsePoint = 0x400;

TEST(CloudFilesPlaceholder, AllSixteenCloudTagsWithTheReparseAttribute) {
  for (std::uint32_t variant = 0; variant < 16; ++variant) {
    const std::uint32_t tag = 0x9000001A | (variant << 12);
    EXPECT_TRUE(is_cloud_files_placeholder(kReparsePoint, tag)) << std::hex << tag;
    EXPECT_TRUE(is_cloud_files_placeholder(kReparsePoint | 0x20, tag)) << std::hex << tag;
    // The tag alone is not enough.
    EXPECT_FALSE(is_cloud_files_placeholder(0x20, tag)) << std::hex << tag;
  }
}

TEST(CloudFilesPlaceholder, OtherTagsAreNot) {
  for (std::uint32_t tag : {0x0u, 0xA000000Cu /* symlink */, 0xA0000003u /* mount point */,
                            0x9000001Bu, 0x9001001Au, 0x8000001Au, 0x1000001Au, 0x9000011Au}) {
    EXPECT_FALSE(is_cloud_files_placeholder(kReparsePoint, tag)) << std::hex << tag;
  }
}

struct PrefixCase {
  std::wstring path;
  std::wstring long_path;
};

class LongPathPrefix : public testing::TestWithParam<PrefixCase> {};

TEST_P(LongPathPrefix, IsAddedOnce) { EXPECT_EQ(with_long_path_prefix(GetParam().path), GetParam().long_path); }

INSTANTIATE_TEST_SUITE_P(
    Paths, LongPathPrefix,
    testing::Values(PrefixCase{L"C:\\a\\b.txt", L"\\\\?\\C:\\a\\b.txt"},
                    PrefixCase{L"\\\\?\\C:\\a", L"\\\\?\\C:\\a"},
                    // Shorter than the prefix, or only part of it: it goes in front.
                    PrefixCase{L"", L"\\\\?\\"},
                    PrefixCase{L"\\\\?", L"\\\\?\\\\\\?"},
                    PrefixCase{L"\\\\.\\C:", L"\\\\?\\\\\\.\\C:"},
                    PrefixCase{L"a.txt", L"\\\\?\\a.txt"}));

}  // namespace
}  // namespace placemark
