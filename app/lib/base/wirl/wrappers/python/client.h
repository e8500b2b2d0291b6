#pragma once

// The client side: the extension types Client and _RequestHandle and the
// done-callback _cleanup_future_handle.

#include <Python.h>

#include "handle_object.h"
#include "vantile_wirl.h"

namespace wirl {

using ClientObject = HandleObject<WirlClient>;  // owned until consume_raw_ptr()
using RequestHandleObject = HandleObject<WirlRequestHandle>;  // owned until abandon()

// New references, or null with an exception set.
PyObject* make_client_type(PyObject* module);
PyObject* make_request_handle_type(PyObject* module);
PyObject* make_cleanup_future_handle(PyObject* module);

}  // namespace wirl
