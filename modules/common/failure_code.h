#pragma once

// The one rule by which the extension modules raise a Windows failure code:
// the out-of-memory code 0x8007000E becomes std::bad_alloc (MemoryError in
// the interpreter), any other code the projection's winrt::hresult_error
// (OSError, see hresult_translation.h). Win32 error codes are carried as
// HRESULTs: 0x80070000 plus their low 16 bits.

#include <windows.h>
#include <winrt/base.h>

namespace vantile::modules {

[[noreturn]] void throw_failure_code(HRESULT code);

// A Win32 code (a returned status or a last error); 0 and negative values are
// taken as they are.
[[noreturn]] void throw_win32_error(LONG code);

// The thread's last error, for calls that report failure by their result.
[[noreturn]] void throw_last_error();

inline void check_hresult(HRESULT code) {
  if (FAILED(code)) throw_failure_code(code);
}

inline void check_win32(LONG status) {
  if (status != ERROR_SUCCESS) throw_win32_error(status);
}

inline void check_bool(BOOL succeeded) {
  if (!succeeded) throw_last_error();
}

}  // namespace vantile::modules
