/*
 * Formats the parts of a log line into a TextBuffer: fixed-width clock fields, the message
 * followed by record and logger pairs, and the full default line that joins these with the level,
 * a padded thread name and the source location.
 */
#include "vantile/events/event_line.h"

namespace vantile::events {

namespace {

void append_two_digits(TextBuffer& out, int value) {
  // Writes only the last two decimal digits: 7 gives 07 and 123 gives 23.
  const char digits[2] = {static_cast<char>('0' + value / 10 % 10), static_cast<char>('0' + value % 10)};
  out.append(digits, digits + 2);
}

}  // namespace

void append_clock_time(TextBuffer& out, const platform::LocalTime& time) {
  append_two_digits(out, time.hour);
  out.push_back(':');
  append_two_digits(out, time.minute);
  out.push_back(':');
  append_two_digits(out, time.second);
  out.push_back('.');
  // Milliseconds take three digits, the hundreds first: 42 gives 0 and then 42, so 042.
  out.push_back(static_cast<char>('0' + time.millisecond / 100 % 10));
  append_two_digits(out, time.millisecond % 100);
}

void append_month_day_time(TextBuffer& out, const platform::LocalTime& time) {
  append(out, platform::month_abbreviation(time.month));
  out.push_back(' ');
  append_two_digits(out, time.day);
  out.push_back(' ');
  append_clock_time(out, time);
}

void append_message_and_pairs(TextBuffer& out, const LogRecord& record, const LoggerPairs& logger_pairs) {
  const std::size_t before = out.size();
  record.message.render(out);
  // When the message rendered nothing, the first pair is written without a leading comma, as key:
  // 5 rather than , key: 5.
  bool separate = out.size() != before;
  for (const KeyValue& pair : record.pairs) {
    if (separate) append(out, ", ");
    append(out, pair.key);
    append(out, ": ");
    pair.value.render(out);
    separate = true;
  }
  for (const OwnedKeyValue& pair : logger_pairs) {
    if (separate) append(out, ", ");
    append(out, pair.key);
    append(out, ": ");
    append(out, pair.value);
    separate = true;
  }
}

void append_event_line(TextBuffer& out, const platform::LocalTime& time, std::string_view thread_name,
                       const LogRecord& record, const LoggerPairs& logger_pairs) {
  append_clock_time(out, time);
  out.push_back(' ');
  append(out, short_level_name(record.level));
  out.push_back(' ');
  append(out, thread_name);
  // Pads the thread name to 13 columns before the separating space: main gets nine spaces plus
  // one, and a name of 13 or more characters gets just the one space.
  for (std::size_t i = thread_name.size(); i < 13; ++i) out.push_back(' ');
  out.push_back(' ');
  out.push_back('[');
  append(out, record.location.file);
  out.push_back(':');
  fmt::format_to(std::back_inserter(out), "{}", record.location.line);
  append(out, "] ");
  append_message_and_pairs(out, record, logger_pairs);
  out.push_back('\n');
}

}  // namespace vantile::events
