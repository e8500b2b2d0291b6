/*
 * Checks the debug text escaping against a table of inputs, both directly and through the fmt
 * formatter.
 */
#include "vantile/events/debug_text.h"

#include <gtest/gtest.h>

namespace vantile::events {
namespace {

TEST(DebugText, EscapesSeparatorsQuotesAndControls) {
  const struct {
    std::string_view in;
    std::string_view out;
  } kCases[] = {
      {"", R"("")"},
      {"plain.zip", R"("plain.zip")"},
      {"C:\\dir\\a.zip", R"("C:\\dir\\a.zip")"},             // separators doubled
      {"say \"hi\"", R"("say \"hi\"")"},
      {"a\nb\tc\r", R"("a\nb\tc\r")"},
      {std::string_view("a\0b", 3), R"("a\0b")"},
      {"\x1b", R"("\u{1b}")"},
      {"\xc3\xa9t\xc3\xa9", "\"\xc3\xa9t\xc3\xa9\""},        // non-ASCII kept
  };
  // SCOPED_TRACE tags any failure with the input that caused it.
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(to_debug_text(c.in), c.out);
    EXPECT_EQ(fmt::format("{}", debug_text(c.in)), c.out);
  }
}

}  // namespace
}  // namespace vantile::events
