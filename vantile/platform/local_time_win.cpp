/*
 * Fills LocalTime from the Windows local time, whose fields already include milliseconds.
 */
#include <windows.h>

#include "vantile/platform/local_time.h"

namespace vantile::platform {

LocalTime local_time_now() noexcept {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  // SYSTEMTIME months are already 1 to 12, so each field is copied without adjustment.
  return LocalTime{now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                   now.wMilliseconds};
}

}  // namespace vantile::platform
