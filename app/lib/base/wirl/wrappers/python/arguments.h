#pragma once

// The module's rules for arguments, handles and errors that nobody can be
// told about.

#include <Python.h>

namespace wirl {

// Typed arguments accept objects of exactly `type`, and None when `none_ok`.
// False with TypeError "Argument '<name>' has incorrect type (...)" set.
bool check_argument(PyObject* value, PyTypeObject* type, const char* name, bool none_ok);

// The bytes an argument typed `bytes` must hold by now: false with TypeError
// "expected bytes, NoneType found" (or the given type) otherwise.
bool require_bytes(PyObject* value);

// The one argument `name` of a function, given by position or keyword: of a
// METH_VARARGS | METH_KEYWORDS function (`kwargs` may be null), or of a
// METH_FASTCALL | METH_KEYWORDS one. Borrowed, or null with the
// interpreter's usual TypeError about the argument count or keywords.
PyObject* single_argument(const char* function, const char* name, PyObject* args,
                          PyObject* kwargs);
PyObject* single_argument(const char* function, const char* name, PyObject* const* args,
                          Py_ssize_t nargs, PyObject* kwnames);

// Refuses a null native handle: AssertionError(message) when assertions are
// enabled; with -O a RuntimeError with the same text, since the library must
// never be handed a null handle.
bool require_handle(const void* handle, const char* message);

// `raise value` as the interpreter does it: an exception instance is raised,
// an exception class is instantiated first, anything else is a TypeError.
void raise_object(PyObject* value);

// Both pickling hooks (__reduce__ and __setstate__) of the extension types.
PyObject* refuse_pickling(PyObject* self, PyObject* unused);

}  // namespace wirl

// Entries for a type's method table.
#define WIRL_REFUSED_PICKLING_METHODS                            \
  {"__reduce__", wirl::refuse_pickling, METH_NOARGS, nullptr},   \
      {"__setstate__", wirl::refuse_pickling, METH_O, nullptr}
