// The module entry of _quirr: Windows packaging, Store updates, the
// install-flags key and launching as the logged-in user.

#include <pybind11/pybind11.h>

#include "modules/common/hresult_translation.h"
#include "modules/common/module_entry.h"
#include "modules/quirr/package_records.h"
#include "modules/quirr/quirr_errors.h"
#include "modules/quirr/quirr_functions.h"

namespace {

void quirr_module_init(pybind11::module_& module) {
  module.doc() = "Module for working with Windows Store Update and Packaging APIs";
  quirr::register_quirr_errors(module);
  // Registered after the module's own translators, so tried before them.
  pybind11::register_local_exception_translator(&vantile::modules::translate_hresult_error);
  quirr::register_quirr_functions(module);
  quirr::register_package_records(module);
  module.attr("__version__") = "dev";
}

PyModuleDef quirr_module_definition;

}  // namespace

PyMODINIT_FUNC PyInit__quirr() {
  return vantile::modules::run_module_entry(quirr_module_definition, "_quirr", quirr_module_init);
}
