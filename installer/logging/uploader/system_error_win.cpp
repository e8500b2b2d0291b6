#include <windows.h>

#include "installer/logging/uploader/system_error.h"
#include "vantile/win/os_error.h"

namespace vantile::logging {

SystemError SystemError::from_win32(std::uint32_t code) {
  return SystemError{code, win::system_message(static_cast<DWORD>(code))};
}

}  // namespace vantile::logging
