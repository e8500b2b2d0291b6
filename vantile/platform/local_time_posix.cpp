/*
 * Reads the POSIX wall clock and breaks it into local calendar fields, adding milliseconds taken
 * from the clock's nanoseconds.
 */
#include <ctime>

#include "vantile/platform/local_time.h"

namespace vantile::platform {

LocalTime local_time_now() noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm fields{};
  ::localtime_r(&now.tv_sec, &fields);
  // tm_year counts from 1900 and tm_mon from 0, hence the additions. Integer division truncates:
  // 42,999,999 ns gives 42 ms.
  return LocalTime{fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                   fields.tm_min,         fields.tm_sec,     static_cast<int>(now.tv_nsec / 1000000)};
}

}  // namespace vantile::platform
