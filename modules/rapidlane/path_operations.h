#pragma once

// What the client's code does with a path: slots, getters and methods of the
// path types. Tables that put them together are in rapidlane_module.cpp.

#include "path_object.h"

namespace rapidlane {

Py_hash_t path_hash(PyObject* self);
Py_ssize_t path_length(PyObject* self);
int path_bool(PyObject* self);
PyObject* path_richcompare(PyObject* self, PyObject* other, int op);

PyObject* path_get_is_root(PyObject* self, void* closure);
PyObject* path_get_dirname(PyObject* self, void* closure);
PyObject* path_get_basename(PyObject* self, void* closure);
PyObject* serverpath_get_rel(PyObject* self, void* closure);

PyObject* path_to_unicode(PyObject* self, PyObject* unused);
PyObject* path_conform(PyObject* self, PyObject* args);
PyObject* serverpath_ns_rel(PyObject* self, PyObject* unused);
PyObject* path_is_parent_of(PyObject* self, PyObject* args);
PyObject* path_join(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames);
PyObject* path_join_nfc_components_mac(PyObject* self, PyObject* args, PyObject* kwds);
PyObject* path_reduce(PyObject* self, PyObject* unused);
PyObject* path_vn_lower(PyObject* self, PyObject* unused);

// The module function: lowers a str, or asks a path for its lowered form.
PyObject* rapidlane_vn_lower(PyObject* module, PyObject* x);

// A failing truth test counts as true (and its error is cleared).
bool tests_true(PyObject* value);

// The `lowered` keyword: true when given and its value tests true.
bool lowered_keyword_in_dict(PyObject* kwds);
bool lowered_keyword_in_names(PyObject* const* values, PyObject* kwnames);

}  // namespace rapidlane
