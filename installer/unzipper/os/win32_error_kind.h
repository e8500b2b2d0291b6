#pragma once

// The kinds of Win32 error codes. Portable, so that the in-memory file
// system of the tests sorts its Win32 codes as the program does.

#include <cstdint>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper {

constexpr SystemErrorKind win32_error_kind(std::uint32_t code) noexcept {
  switch (code) {
    case 2:   // ERROR_FILE_NOT_FOUND
    case 3:   // ERROR_PATH_NOT_FOUND
    case 15:  // ERROR_INVALID_DRIVE
    case 53:  // ERROR_BAD_NETPATH
    case 67:  // ERROR_BAD_NET_NAME
      return SystemErrorKind::NotFound;
    case 87:  // ERROR_INVALID_PARAMETER
      return SystemErrorKind::InvalidInput;
    default:
      return SystemErrorKind::Other;
  }
}

}  // namespace vantile::unzipper
