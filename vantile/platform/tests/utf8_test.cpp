/*
 * Table-driven tests of the UTF-8 helpers. is_valid_utf8 is checked against well-formed and
 * malformed strings, append_utf8 at the first and last code point of each encoded length, and
 * utf8_sequence_length on the first sequence of a text. Each case runs under SCOPED_TRACE, so a
 * failure names its input.
 */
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
    // PrintToString escapes non-printable bytes, so the trace shows invalid input readably.
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    EXPECT_EQ(is_valid_utf8(c.text), c.valid);
  }
}

TEST(AppendUtf8, EncodesEachLengthAtItsBoundaries) {
  const struct {
    char32_t code_point;
    std::string_view bytes;
  } kCases[] = {
      {U'\0', std::string_view("\0", 1)},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFD, "\xef\xbf\xbd"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<unsigned>(c.code_point));
    std::string out;
    append_utf8(out, c.code_point);
    EXPECT_EQ(out, c.bytes);
    // Every encoded form must also pass the validator, which ties the encoder's output to the
    // validator's rules.
    EXPECT_TRUE(is_valid_utf8(out));
  }
}

TEST(Utf8SequenceLength, MeasuresOnlyTheFirstSequence) {
  const struct {
    std::string_view text;
    std::size_t length;
  } kCases[] = {
      {"", 0},
      {"ab", 1},
      {"\xc3\xa9z", 2},
      {"\xe2\x82\xac", 3},              // U+20AC
      {"\xf0\x9f\x98\x80", 4},
      {"\xe0\x9f\x80", 0},              // overlong three-byte form
      {"\xed\xbf\xbf", 0},              // surrogate DFFF
      {"\xf4\x8f\xbf\xbf", 4},          // U+10FFFF, the last one
      {"\xe2\x82", 0},                  // cut short
      {"\xc1\xbf", 0},                  // overlong two-byte form
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    // Only the first sequence counts: "ab" measures 1, "\xc3\xa9z" measures 2, and any malformed
    // start measures 0.
    EXPECT_EQ(utf8_sequence_length(c.text), c.length);
  }
}

}  // namespace
}  // namespace vantile::platform
