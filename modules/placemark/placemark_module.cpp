// The module entry of placemark: the client's Cloud Files sync roots.

#include <pybind11/pybind11.h>

#include "modules/common/hresult_translation.h"
#include "modules/common/module_entry.h"
#include "modules/placemark/hydration_policy.h"
#include "modules/placemark/placemark_functions.h"

namespace {

// HydrationPolicy is registered before the functions, since register_sync_root's default is
// converted to it when the function is defined.
void placemark_module_init(pybind11::module_& module) {
  module.doc() = "Cloud files winrt API bridge";
  // Module-local, so HRESULT translation applies to exceptions from this module's functions only.
  pybind11::register_local_exception_translator(&vantile::modules::translate_hresult_error);
  placemark::register_hydration_policy(module);
  placemark::register_placemark_functions(module);
  module.attr("__version__") = "dev";
}

PyModuleDef placemark_module_definition;

}  // namespace

// Found by the interpreter as PyInit_placemark when importing placemark.
PyMODINIT_FUNC PyInit_placemark() {
  return vantile::modules::run_module_entry(placemark_module_definition, "placemark",
                                            placemark_module_init);
}
