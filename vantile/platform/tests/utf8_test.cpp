#include "vantile/platform/utf8.h"

#include <gtest/gtest.h>

namespace vantile::platform {
namespace {

TEST(IsValidUtf8, FollowsTable) {
  const struct {
    std::string_view text;
    bool valid;
  } kCases[] = {
      {"", true},
      {"plain", true},
      {"\xc3\xa9", true},                  // é
      {"\xf0\x9f\x98\x80", true},          // U+1F600
      {"\xc3", false},                     // truncated
      {"\xc0\xaf", false},                 // overlong '/'
      {"\xed\xa0\x80", false},             // surrogate D800
      {"\xf4\x90\x80\x80", false},         // above U+10FFFF
      {"\x80", false},                     // lone continuation
      {"a\xffz", false},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
  }
}

}  // namespace
}  // namespace vantile::platform
