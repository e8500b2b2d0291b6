#pragma once

// CorvaneSyncEngine: one engine handle of the core library, moving serialized
// messages in and out of the engine.

#include <Python.h>

namespace corvane {

// The type, made for `module` (its __module__). New reference, or null with
// an exception set.
PyObject* make_sync_engine_type(PyObject* module);

}  // namespace corvane
