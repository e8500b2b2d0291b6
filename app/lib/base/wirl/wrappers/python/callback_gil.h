#pragma once

// Library callbacks take the interpreter lock through the shared CallbackGil
// (modules/common/callback_gil.h); bindings handed to the transport library
// carry decref_with_gil as their release function.

#include <Python.h>

#include "modules/common/callback_gil.h"
#include "vantile_wirl.h"

namespace wirl {

using vantile::modules::CallbackGil;
using vantile::modules::decref_with_gil;
using vantile::modules::prepare_callbacks;

// A binding whose context is `context` with one reference added for the
// library, given back through decref_with_gil; the caller fills in the
// callback.
WirlHandlerBinding binding_for(PyObject* context);

}  // namespace wirl
