#pragma once

// FpDfc: a type without state whose static method poll_fp_dfc passes one
// serialized file-provider request to the core library.

#include <Python.h>

namespace corvane {

// The type, still without its method. New reference, or null with an
// exception set.
PyObject* make_fp_dfc_type(PyObject* module);

// Puts poll_fp_dfc on a type from make_fp_dfc_type. -1 with an exception set.
int add_fp_dfc_methods(PyObject* type);

}  // namespace corvane
