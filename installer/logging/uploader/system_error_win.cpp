#include <windows.h>

#include <new>
#include <stdexcept>

#include "installer/logging/uploader/system_error.h"
#include "vantile/win/os_error.h"

namespace vantile::logging {

SystemError SystemError::from_win32(std::uint32_t code) {
  return SystemError{code, win::system_message(static_cast<DWORD>(code))};
}

SystemError SystemError::from_exception(const std::exception_ptr& failure) noexcept {
  std::uint32_t code = 0;
  try {
    try {
      std::rethrow_exception(failure);
    } catch (const std::bad_alloc&) {
      code = ERROR_NOT_ENOUGH_MEMORY;
      return from_win32(code);
    } catch (const std::length_error&) {
      // A size beyond what a string or vector can hold: no memory for it.
      code = ERROR_NOT_ENOUGH_MEMORY;
      return from_win32(code);
    } catch (const std::system_error& error) {
      code = static_cast<std::uint32_t>(error.code().value());
      return from(error.code());
    } catch (const std::exception& error) {
      return SystemError{0, error.what()};
    }
  } catch (...) {
    // Not even the text could be made, or the exception is of no known kind.
  }
  return SystemError{code, {}};
}

}  // namespace vantile::logging
