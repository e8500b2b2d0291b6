#pragma once

// FpDfc: a type without state whose static method poll_fp_dfc passes one
// serialized file-provider request to the core library.

#include <Python.h>

namespace corvane {

// New reference, or null with an exception set.
PyObject* make_fp_dfc_type(PyObject* module);

}  // namespace corvane
