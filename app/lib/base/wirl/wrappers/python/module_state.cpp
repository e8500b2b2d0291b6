/*
 * Holds the module's process-wide state in file globals: interned names, the extension types, the
 * module and its namespace dict, the builtins and the assertions flag. begin_module_state fills
 * the names, the flag, the builtins and the module references when the module body starts; the
 * caller fills the types through types(). drop_module_state releases the types and the references
 * after a failed body. load_global resolves a name in the module dict, then in the builtins.
 */
#include "module_state.h"

#include "modules/common/module_state_steps.h"
#include "py_ref.h"

namespace wirl {
namespace {

Names g_names;
Types g_types;
PyObject* g_module = nullptr;
PyObject* g_module_dict = nullptr;
PyObject* g_builtins = nullptr;
// Stays true until begin_module_state reads the interpreter's optimisation level.
bool g_assertions = true;

int intern_names() {
  const vantile::modules::InternedName entries[] = {
      {&g_names.Future, "Future"},
      {&g_names.WirlQueue, "WirlQueue"},
      {&g_names.TransportError, "TransportError"},
      {&g_names.TransportCancel, "TransportCancel"},
      {&g_names.ConnectionReset, "ConnectionReset"},
      {&g_names.cleanup_future_handle, "_cleanup_future_handle"},
      {&g_names.WIRL_ERROR_DOMAIN, "WIRL_ERROR_DOMAIN"},
      {&g_names.WIRL_ERROR_CODE_UNKNOWN, "WIRL_ERROR_CODE_UNKNOWN"},
      {&g_names._handle, "_handle"},
      {&g_names.abandon, "abandon"},
      {&g_names.add_done_callback, "add_done_callback"},
      {&g_names.cancelled, "cancelled"},
      {&g_names.result, "result"},
      {&g_names.done, "done"},
      {&g_names.success, "success"},
      {&g_names.fail, "fail"},
      {&g_names.encode, "encode"},
      {&g_names.set_result, "set_result"},
      {&g_names.set_exception, "set_exception"},
      {&g_names.put, "put"},
      {&g_names.notify, "notify"},
      {&g_names.notify_err, "notify_err"},
      {&g_names.notify_done, "notify_done"},
      {&g_names.notify_cancel, "notify_cancel"},
      {&g_names.client_stopped, "client_stopped"},
      {&g_names.server_err, "server_err"},
      {&g_names.WIRL_CLIENT_STOPPED, "WIRL_CLIENT_STOPPED"},
      {&g_names.WIRL_SERVER_ERR, "WIRL_SERVER_ERR"},
      {&g_names.WIRL_SERVER_DONE, "WIRL_SERVER_DONE"},
      {&g_names.WIRL_SERVER_CANCEL, "WIRL_SERVER_CANCEL"},
      {&g_names.WIRL_CONNECTION_RESET, "WIRL_CONNECTION_RESET"},
      {&g_names.utf_8, "utf-8"},
      {&g_names.block, "block"},
  };
  // Returns -1 with an exception set on failure, as begin_module_state expects.
  return vantile::modules::intern_names(entries);
}

}  // namespace

const Names& names() { return g_names; }
Types& types() { return g_types; }
PyObject* initialised_module() { return g_module; }
bool assertions_enabled() { return g_assertions; }

int begin_module_state(PyObject* module) {
  // Names and the flag come first, so a failure here returns before any reference is taken.
  if (intern_names() < 0 || vantile::modules::read_assertions_enabled(&g_assertions) < 0) return -1;
  PyObject* builtins = PyEval_GetBuiltins();
  if (builtins == nullptr) {
    PyErr_SetString(PyExc_RuntimeError, "no built-in names");
    return -1;
  }
  g_builtins = Py_NewRef(builtins);
  g_module = Py_NewRef(module);
  g_module_dict = Py_NewRef(PyModule_GetDict(module));
  return 0;
}

// The interned names are kept; only the types and the references tied to a module are released.
void drop_module_state() {
  Py_CLEAR(g_types.client);
  Py_CLEAR(g_types.server);
  Py_CLEAR(g_types.request_handle);
  Py_CLEAR(g_types.unary_completion);
  Py_CLEAR(g_module);
  Py_CLEAR(g_module_dict);
  Py_CLEAR(g_builtins);
}

PyObject* load_global(PyObject* name) {
  return vantile::modules::load_module_global(g_module_dict, g_builtins, name);
}

}  // namespace wirl
