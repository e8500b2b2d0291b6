/*
 * Carries out the raising rule of failure_code.h. Every function here is noreturn and ends in
 * throw_failure_code.
 */
#include "modules/common/failure_code.h"

#include <new>

#include "vantile/win/os_error.h"

namespace vantile::modules {

void throw_failure_code(HRESULT code) {
  if (code == E_OUTOFMEMORY) throw std::bad_alloc();
  throw winrt::hresult_error(code);
}

void throw_win32_error(LONG code) { throw_failure_code(vantile::win::hresult_from_win32(code)); }

// The thread's last error has to be read right after the failing call, before anything else can
// overwrite it.
void throw_last_error() { throw_win32_error(static_cast<LONG>(::GetLastError())); }

}  // namespace vantile::modules
