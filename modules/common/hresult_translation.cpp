/*
 * Turns a pending winrt::hresult_error into OSError by rethrowing it and catching only that type.
 */
#include "modules/common/hresult_translation.h"

#include <winrt/base.h>

#include "modules/common/windows_error.h"

namespace vantile::modules {

void translate_hresult_error(std::exception_ptr pending) {
  // A null pointer means nothing is pending, so nothing is set.
  if (!pending) return;
  try {
    std::rethrow_exception(pending);
  } catch (const winrt::hresult_error& error) {
    set_os_error_from_windows_error(error.code());
  }
}

}  // namespace vantile::modules
