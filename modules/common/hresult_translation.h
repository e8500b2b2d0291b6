#pragma once

// translate_hresult_error: the exception translator every module of ours
// registers with pybind11 (register_local_exception_translator).

#include <exception>

namespace vantile::modules {

// Sets OSError (winerror = the HRESULT) for a winrt::hresult_error or any
// exception derived from it. The error's own message text is not passed on.
// Any other exception leaves the translator for the next one.
void translate_hresult_error(std::exception_ptr pending);

}  // namespace vantile::modules
