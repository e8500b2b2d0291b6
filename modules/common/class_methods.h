#pragma once

// Method tables for the C API modules: C functions of any calling convention
// as table entries, methods put on a class after it was made (a heap type,
// or a class made with type() or PyErr_NewException), and functions of a
// module.

#include <Python.h>

namespace vantile::modules {

// A function of another calling convention (METH_KEYWORDS, METH_FASTCALL) as
// the PyCFunction a PyMethodDef holds.
template <class Function>
PyCFunction as_method(Function* function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// Puts each method of `methods` on `type`, as the type's own method table
// would: a method descriptor bound to the class, or a static method for
// METH_STATIC. `methods` ends with an entry whose name is null, and lives as
// long as the type. -1 with an exception set.
int add_class_methods(PyObject* type, PyMethodDef* methods);

// A function of `module`, as the module body would define it. New reference,
// or null with an exception set.
PyObject* make_module_function(PyObject* module, PyMethodDef* def);

}  // namespace vantile::modules
