/*
 * Tests how one event line is laid out: time, four-letter level, padded thread name, bracketed
 * file:line, message, then the record's pairs and the logger's pairs. Each case builds the line
 * through line_of with the same location and time, so only the level, thread, message and pairs
 * differ.
 */
#include "vantile/events/event_line.h"

#include <gtest/gtest.h>

#include "vantile/events/debug_text.h"

namespace vantile::events {
namespace {

// Of this location, only the file path and the line number 42 show up in the expected lines, as
// "[path:42]".
constexpr LogLocation kSite{"installer/unzipper/extract.cpp", 42, 5, {}, "VantileUnzipper"};
// Only hour, minute, second and millisecond reach the event line, as "09:05:03.042", with
// milliseconds padded to three digits.
constexpr platform::LocalTime kTime{2026, 1, 7, 9, 5, 3, 42};

// Writes one line into a fresh TextBuffer and returns it as a string, so each expectation compares
// the complete text, trailing newline included.
std::string line_of(const LogRecord& record, std::string_view thread, const LoggerPairs& pairs = {}) {
  TextBuffer out;
  append_event_line(out, kTime, thread, record, pairs);
  return fmt::to_string(out);
}

// A short thread name is padded so the location starts 14 characters after the name begins ("main"
// plus 10 blanks). Pairs follow the message as ", key: value".
TEST(EventLine, LaysOutTimeLevelThreadLocationMessageAndPairs) {
  const std::string path = "C:\\x";
  const KeyValue pairs[] = {kv("path", path), kv("count", 3)};
  EXPECT_EQ(line_of({kSite, {}, LogLevel::Info, "hello", pairs}, "main"),
            "09:05:03.042 INFO main          [installer/unzipper/extract.cpp:42] hello, path: C:\\x, count: 3\n");
}

// An 18-character name is longer than the padded column, so it is kept whole and followed by a
// single blank.
TEST(EventLine, LongThreadNameIsWrittenWholeWithOneBlank) {
  EXPECT_EQ(line_of({kSite, {}, LogLevel::Warning, "m", {}}, "VNT_TRACE_INGESTOR"),
            "09:05:03.042 WARN VNT_TRACE_INGESTOR [installer/unzipper/extract.cpp:42] m\n");
}

// With an empty message, the first pair starts right after the location, with no ", " before it.
TEST(EventLine, EmptyMessageDropsLeadingSeparator) {
  const KeyValue pairs[] = {kv("error", "boom")};
  EXPECT_EQ(line_of({kSite, {}, LogLevel::Error, "", pairs}, "main"),
            "09:05:03.042 ERRO main          [installer/unzipper/extract.cpp:42] error: boom\n");
}

// A plain message is written as is, so "{:?}" stays literal. debug_text quotes the value and
// doubles each backslash.
TEST(EventLine, FixedMessageKeepsItsBraces) {
  const std::string out = "C:\\t\\a.txt";
  const KeyValue pairs[] = {kv("outpath", debug_text(out))};
  EXPECT_EQ(line_of({kSite, {}, LogLevel::Info, "Extracted: {:?}", pairs}, "main"),
            "09:05:03.042 INFO main          [installer/unzipper/extract.cpp:42] Extracted: {:?}, "
            "outpath: \"C:\\\\t\\\\a.txt\"\n");
}

// The message() result is rendered into its text when the line is written: "{}" becomes "async".
TEST(EventLine, FormattedMessageIsRenderedByTheDrain) {
  const std::string name = "async";
  const auto formatted = message("{}: dropped", name);
  EXPECT_EQ(line_of({kSite, {}, LogLevel::Debug, formatted, {}}, "w"),
            "09:05:03.042 DEBG w             [installer/unzipper/extract.cpp:42] async: dropped\n");
}

// Logger pairs come after the record's own pairs and use the same ", key: value" joining.
TEST(EventLine, LoggerPairsFollowRecordPairs) {
  const KeyValue pairs[] = {kv("a", 1)};
  const LoggerPairs logger_pairs = {{"b", "2"}};
  EXPECT_EQ(line_of({kSite, {}, LogLevel::Trace, "", pairs}, "t", logger_pairs),
            "09:05:03.042 TRCE t             [installer/unzipper/extract.cpp:42] a: 1, b: 2\n");
}

// The day is zero-padded to two digits and the milliseconds to three: 5 becomes "005".
TEST(MonthDayTime, UsesEnglishMonthAndMilliseconds) {
  TextBuffer out;
  append_month_day_time(out, {2026, 12, 3, 23, 59, 7, 5});
  EXPECT_EQ(fmt::to_string(out), "Dec 03 23:59:07.005");
}

}  // namespace
}  // namespace vantile::events
