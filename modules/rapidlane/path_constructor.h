#pragma once

// Building paths from the client's arguments: the constructors of the three
// path types and the class methods that expose their parsing.

#include "path_object.h"

namespace rapidlane {

PyObject* serverpath_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* posixpath_new(PyTypeObject* type, PyObject* args, PyObject* kwds);
PyObject* winpath_new(PyTypeObject* type, PyObject* args, PyObject* kwds);

// Calling one of the three types itself (not a derived class) skips the
// argument tuple; the outcome is that of the constructors above.
PyObject* path_vectorcall(PyObject* type, PyObject* const* args, std::size_t nargsf, PyObject* kwnames);

PyObject* serverpath_parse_ns_rel(PyObject* cls, PyObject* args);
PyObject* path_parse_unicodeable(PyObject* cls, PyObject* text);
PyObject* path_win32_parse_root(PyObject* cls, PyObject* args);
PyObject* serverpath_from_ns_rel(PyObject* cls, PyObject* args, PyObject* kwds);

}  // namespace rapidlane
