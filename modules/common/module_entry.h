#pragma once

// The entry steps of our pybind11 modules, shared so that each module's
// PyInit_<name> is one call.

#include <pybind11/pybind11.h>

namespace vantile::modules {

using ModuleInit = void (*)(pybind11::module_&);

// 1. Refuses an interpreter whose version text does not begin with the
//    version compiled for ("3.11") followed by a character that is not a
//    digit: ImportError "Python version mismatch: ...".
// 2. Creates the module (single-phase, no per-module state, no method table)
//    and runs init on it.
// 3. A failure in init fails the import: an interpreter error as ImportError
//    "initialization failed" chained to it, a C++ exception as ImportError
//    with its message. The half-built module is released.
// Returns the module, or null with ImportError set. runtime_version is for
// tests; it defaults to the running interpreter's.
PyObject* run_module_entry(PyModuleDef& definition, const char* name, ModuleInit init,
                           const char* runtime_version = Py_GetVersion());

}  // namespace vantile::modules
