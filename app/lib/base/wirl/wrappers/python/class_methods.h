#pragma once

// Method tables: C functions of any calling convention as table entries, and
// C methods put on a class made at run time (with type() or
// PyErr_NewException) as method descriptors bound to that class.

#include <Python.h>

namespace wirl {

// A function of another calling convention (METH_KEYWORDS, METH_FASTCALL) as
// the PyCFunction a PyMethodDef holds.
template <class Function>
PyCFunction as_method(Function* function) {
  return reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(function));
}

// `methods` ends with an entry whose name is null. -1 with an exception set.
int add_class_methods(PyObject* type, PyMethodDef* methods);

// A function of `module`, as the module body would define it. New reference,
// or null with an exception set.
PyObject* make_module_function(PyObject* module, PyMethodDef* def);

}  // namespace wirl
