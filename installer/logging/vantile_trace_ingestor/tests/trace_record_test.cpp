#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "installer/logging/vantile_trace_ingestor/trace_record.h"

namespace vantile::logging {
namespace {

// A buffer as the bootstrap leaves it: value, then the units as given (the
// test decides whether a 0 unit ends them), the rest zero.
std::array<std::uint8_t, kTraceBufferSize> buffer_with(std::uint32_t value, std::u16string_view units) {
  std::array<std::uint8_t, kTraceBufferSize> buffer{};
  for (int i = 0; i < 4; ++i) buffer[i] = static_cast<std::uint8_t>(value >> (8 * i));
  for (std::size_t i = 0; i < units.size() && kTraceTextOffset + 2 * i + 1 < buffer.size(); ++i) {
    buffer[kTraceTextOffset + 2 * i] = static_cast<std::uint8_t>(units[i]);
    buffer[kTraceTextOffset + 2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
  }
  return buffer;
}

TEST(TraceRecord, BecomesALineWithTheValueInLowerCaseHex) {
  const struct {
    std::uint32_t value;
    std::u16string_view units;
    std::string_view line;
  } kCases[] = {
      {0x1A2B, u"abc", "(1a2b): abc\r\n"},
      {0, u"", "(0): \r\n"},                                                  // first unit 0: empty text
      {0xFFFFFFFF, u"x", "(ffffffff): x\r\n"},
      {7, std::u16string_view(u"ab\0cd", 5), "(7): ab\r\n"},                 // stops at the first 0 unit
      {1, u"\u00dcn\u00efc\u00f8d\u00e9 \U0001F600", "(1): \u00dcn\u00efc\u00f8d\u00e9 \xF0\x9F\x98\x80\r\n"},  // pairs decode
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.line));
    const auto buffer = buffer_with(c.value, c.units);
    EXPECT_EQ(read_trace_record(TraceBuffer(buffer)).value(), c.line);
  }
}

TEST(TraceRecord, ReadsAtMost2000Units) {
  const std::u16string x1999(1999, u'x');
  const struct {
    const char* what;
    std::u16string units;
    std::string text;
  } kCases[] = {
      // A text longer than the buffer holds, with no 0 unit in it.
      {"3000 units", std::u16string(3000, u'x'), std::string(2000, 'x')},
      {"a pair ending at the bound", std::u16string(1998, u'x') + u"\U0001F600y", std::string(1998, 'x') + "\xF0\x9F\x98\x80"},
      // The bound would keep the first half only: the cut comes before the pair.
      {"a pair across the bound", x1999 + u"\U0001F600", std::string(1999, 'x')},
      {"a pair across the bound, more after it", x1999 + u"\U0001F600" + std::u16string(100, u'z'), std::string(1999, 'x')},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    const auto buffer = buffer_with(0x10, c.units);
    const auto line = read_trace_record(TraceBuffer(buffer));
    ASSERT_TRUE(line) << line.error();
    EXPECT_EQ(*line, "(10): " + c.text + "\r\n");
  }
}

TEST(TraceRecord, RefusesUnpairedSurrogates) {
  const struct {
    std::u16string units;
    std::string_view error;
  } kCases[] = {
      {u"ab\xD800", "trace buffer contains invalid UTF-16: unpaired surrogate 0xd800 at unit 2"},
      {u"\xDC00x", "trace buffer contains invalid UTF-16: unpaired surrogate 0xdc00 at unit 0"},
      {u"a\xD83D" "b", "trace buffer contains invalid UTF-16: unpaired surrogate 0xd83d at unit 1"},
      // Lone halves the bootstrap itself sent at the bound stay refused.
      {std::u16string(1999, u'x') + u"\xD83D", "trace buffer contains invalid UTF-16: unpaired surrogate 0xd83d at unit 1999"},
      {std::u16string(1999, u'x') + u"\xD83Dy", "trace buffer contains invalid UTF-16: unpaired surrogate 0xd83d at unit 1999"},
      {std::u16string(1998, u'x') + u"\xD83D\U0001F600", "trace buffer contains invalid UTF-16: unpaired surrogate 0xd83d at unit 1998"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.error));
    const auto buffer = buffer_with(1, c.units);
    const auto line = read_trace_record(TraceBuffer(buffer));
    ASSERT_FALSE(line);
    EXPECT_EQ(line.error(), c.error);
  }
}

}  // namespace
}  // namespace vantile::logging
