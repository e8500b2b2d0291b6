#pragma once

// What the module remembers between calls. The module loads into one
// interpreter per process, once, so this is process-wide rather than
// per-module state.

#include <Python.h>

namespace wirl {

// Interned names, made when the module body runs.
struct Names {
  PyObject* Future;
  PyObject* WirlQueue;
  PyObject* TransportError;
  PyObject* TransportCancel;
  PyObject* ConnectionReset;
  PyObject* cleanup_future_handle;
  PyObject* WIRL_ERROR_DOMAIN;
  PyObject* WIRL_ERROR_CODE_UNKNOWN;
  PyObject* _handle;
  PyObject* abandon;
  PyObject* add_done_callback;
  PyObject* cancelled;
  PyObject* result;
  PyObject* done;
  PyObject* success;
  PyObject* fail;
  PyObject* encode;
  PyObject* set_result;
  PyObject* set_exception;
  PyObject* put;
  PyObject* notify;
  PyObject* notify_err;
  PyObject* notify_done;
  PyObject* notify_cancel;
  PyObject* client_stopped;
  PyObject* server_err;
  PyObject* WIRL_CLIENT_STOPPED;
  PyObject* WIRL_SERVER_ERR;
  PyObject* WIRL_SERVER_DONE;
  PyObject* WIRL_SERVER_CANCEL;
  PyObject* WIRL_CONNECTION_RESET;
  PyObject* utf_8;
  PyObject* block;
};

const Names& names();

// The extension types, made when the module body runs. Strong references:
// the module uses them whatever becomes of the names in its namespace.
struct Types {
  PyTypeObject* client;
  PyTypeObject* server;
  PyTypeObject* request_handle;
  PyTypeObject* unary_completion;
};

Types& types();

// Starts the module body on `module`: interns the names, reads the
// optimisation level and remembers the namespace. -1 with an exception set.
int begin_module_state(PyObject* module);
// Forgets a module whose body failed, so a later import can try again.
void drop_module_state();
// The initialised module, or null.
PyObject* initialised_module();

// A module-level name as the module body sees it at this moment: the module
// namespace first, then the built-in names. New reference, or null with
// NameError set.
PyObject* load_global(PyObject* name);

// False when the interpreter runs with -O: assertions are skipped then.
bool assertions_enabled();

}  // namespace wirl
