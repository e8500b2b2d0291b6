#pragma once

// create_sync_engine_client_from_factory and teardown_sync_engine_from_factory:
// the transport library's factory interface does not exist on this platform,
// so both only say so.

#include <Python.h>

namespace wirl {

// New references, or null with an exception set.
PyObject* make_create_sync_engine_client_from_factory(PyObject* module);
PyObject* make_teardown_sync_engine_from_factory(PyObject* module);

}  // namespace wirl
