/*
 * Turns Win32 error codes into IoError with the system's message text.
 */
#include <windows.h>

#include "installer/logging/writer/io_error.h"
#include "vantile/win/os_error.h"

namespace vantile::logging {

IoError os_io_error(std::int32_t code) {
  // The signed code is read as a DWORD so it compares directly with the Win32 constants.
  const auto unsigned_code = static_cast<DWORD>(code);
  return IoError{win::os_error_text(unsigned_code), code,
                 unsigned_code == ERROR_FILE_EXISTS || unsigned_code == ERROR_ALREADY_EXISTS};
}

IoError last_os_io_error() { return os_io_error(static_cast<std::int32_t>(::GetLastError())); }

}  // namespace vantile::logging
