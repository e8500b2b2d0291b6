/*
 * Builds SystemError from Win32 codes, sorted by the portable win32_error_kind so tests classify
 * codes the same way.
 */
#include <windows.h>

#include "installer/unzipper/os/system_error.h"
#include "installer/unzipper/os/win32_error_kind.h"
#include "vantile/win/os_error.h"

namespace vantile::unzipper {

SystemError system_error(std::uint32_t code) {
  return SystemError{win32_error_kind(code), code, win::os_error_text(code)};
}

SystemError last_system_error() { return system_error(::GetLastError()); }

}  // namespace vantile::unzipper
