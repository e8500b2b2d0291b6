#pragma once

// The module's exception classes: TransportCancel, ConnectionReset and
// TransportError, each a direct subclass of Exception.

#include <Python.h>

namespace wirl {

// New references, or null with an exception set.
PyObject* make_transport_cancel();
PyObject* make_connection_reset();
PyObject* make_transport_error();

}  // namespace wirl
