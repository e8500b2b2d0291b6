// A module whose init fails, or whose interpreter version text is replaced,
// as the environment asks, so that tests reach every path of the shared
// entry steps.

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "modules/common/module_entry.h"

namespace {

void probe_module_init(pybind11::module_& module) {
  const char* failure = std::getenv("MODULE_ENTRY_PROBE_FAILURE");
  const std::string_view kind = failure ? failure : "";
  if (kind == "python") {
    PyErr_SetString(PyExc_ValueError, "probe: interpreter error");
    throw pybind11::error_already_set();
  }
  if (kind == "c++") throw std::runtime_error("probe: C++ error");
  module.attr("initialized") = true;
}

PyModuleDef probe_definition;

}  // namespace

PyMODINIT_FUNC PyInit_module_entry_probe() {
  const char* version = std::getenv("MODULE_ENTRY_PROBE_VERSION");
  return vantile::modules::run_module_entry(probe_definition, "module_entry_probe",
                                            probe_module_init, version ? version : Py_GetVersion());
}
