#pragma once

// CorvaneSyncEngine: one engine handle of the core library, moving serialized
// messages in and out of the engine.

#include <Python.h>

namespace corvane {

// The type, made for `module` (its __module__), still without its methods.
// New reference, or null with an exception set.
PyObject* make_sync_engine_type(PyObject* module);

// Puts the methods on a type from make_sync_engine_type. -1 with an
// exception set.
int add_sync_engine_methods(PyObject* type);

}  // namespace corvane
