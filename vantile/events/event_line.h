#pragma once

// Pieces of a log line shared by the system's loggers. Portable: the caller
// supplies the time and the thread name.

#include <string_view>

#include "vantile/events/log_record.h"
#include "vantile/platform/local_time.h"

namespace vantile::events {

// "%H:%M:%S%.3f", for example 09:05:03.042.
void append_clock_time(TextBuffer& out, const platform::LocalTime& time);

// "%b %d %H:%M:%S%.3f", for example Jan 07 09:05:03.042.
void append_month_day_time(TextBuffer& out, const platform::LocalTime& time);

// The record's message, then its pairs and the logger's pairs, each as
// ", " key ": " value; the first ", " is left out when the message rendered
// no character.
void append_message_and_pairs(TextBuffer& out, const LogRecord& record, const LoggerPairs& logger_pairs);

// The default event logger's whole line, with its trailing "\n":
// time, level, thread field (padded to 13), "[file:line] ", message, pairs.
void append_event_line(TextBuffer& out, const platform::LocalTime& time, std::string_view thread_name,
                       const LogRecord& record, const LoggerPairs& logger_pairs);

}  // namespace vantile::events
