#pragma once

// The server side: the extension types Server and _UnaryCompletion, the
// handler callback that turns an incoming call into a call of the
// interpreter handler, and dfc_transport_pair.

#include <Python.h>

#include "handle_object.h"
#include "vantile_wirl.h"

namespace wirl {

using ServerObject = HandleObject<WirlServer>;  // owned until consume_raw_ptr() or close()
// Owned until the call is answered or given back.
using UnaryCompletionObject = HandleObject<WirlUnaryHandle>;

// New references, or null with an exception set.
PyObject* make_server_type(PyObject* module);
PyObject* make_unary_completion_type(PyObject* module);
PyObject* make_dfc_transport_pair(PyObject* module);

}  // namespace wirl
