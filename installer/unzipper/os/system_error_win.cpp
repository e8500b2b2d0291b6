#include <windows.h>

#include "installer/unzipper/os/system_error.h"
#include "vantile/win/os_error.h"

namespace vantile::unzipper {
namespace {

SystemErrorKind kind_of(DWORD code) {
  switch (code) {
    case ERROR_FILE_NOT_FOUND:   // 2
    case ERROR_PATH_NOT_FOUND:   // 3
    case ERROR_INVALID_DRIVE:    // 15
    case ERROR_BAD_NETPATH:      // 53
    case ERROR_BAD_NET_NAME:     // 67
      return SystemErrorKind::NotFound;
    case ERROR_INVALID_PARAMETER:  // 87
      return SystemErrorKind::InvalidInput;
    default:
      return SystemErrorKind::Other;
  }
}

}  // namespace

SystemError system_error(std::uint32_t code) {
  return SystemError{kind_of(code), code, win::os_error_text(code)};
}

SystemError last_system_error() { return system_error(::GetLastError()); }

}  // namespace vantile::unzipper
