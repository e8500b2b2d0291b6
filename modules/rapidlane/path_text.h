#pragma once

// The texts of a path: its string form, the relative form of a server path,
// repr and split.

#include "path_object.h"

namespace rapidlane {

// Returns a new reference: the string form, or with `relative` the path
// below its namespace ("/a/b" for 7:/a/b). Asking a local path for the
// relative form raises NotImplementedError.
PyObject* path_to_string(RapidLaneObject* path, bool relative);

PyObject* path_str(PyObject* self);
PyObject* path_repr(PyObject* self);

// Returns a new reference: what splitting the string form at the separator
// gives, built from the nodes.
PyObject* path_split(PyObject* self, PyObject* unused);

}  // namespace rapidlane
