#pragma once

// The server side: the extension types Server and _UnaryCompletion, the
// handler callback that turns an incoming call into a call of the
// interpreter handler, and dfc_transport_pair.

#include <Python.h>

#include "vantile_wirl.h"

namespace wirl {

struct ServerObject {
  PyObject_HEAD
  WirlServer* ptr;  // owned until consume_raw_ptr() or close()
};

struct UnaryCompletionObject {
  PyObject_HEAD
  WirlUnaryHandle* ptr;  // owned until the call is answered or given back
};

// New references, or null with an exception set.
PyObject* make_server_type(PyObject* module);
PyObject* make_unary_completion_type(PyObject* module);
PyObject* make_dfc_transport_pair(PyObject* module);

}  // namespace wirl
