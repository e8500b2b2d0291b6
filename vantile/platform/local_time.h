#pragma once

// The current local time broken into fields, with milliseconds, for log line
// timestamps.

#include <cstdint>
#include <string_view>

namespace vantile::platform {

struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;  // truncated, never rounded
};

LocalTime local_time_now() noexcept;

// English three-letter month name ("Jan" .. "Dec") of a month 1..12.
std::string_view month_abbreviation(int month) noexcept;

}  // namespace vantile::platform
