// The module's entry point: multi-phase initialisation of "wirl" into one
// interpreter per process, and the module body that builds its namespace.

#include <Python.h>

#include "callback_gil.h"
#include "client.h"
#include "exceptions.h"
#include "module_state.h"
#include "modules/common/module_state_steps.h"
#include "py_ref.h"
#include "server.h"
#include "unavailable_factory.h"
#include "wirl_queue.h"

namespace wirl {
namespace {

// The interpreter that first loaded the module; no other may.
int64_t g_interpreter_id = -1;

// g_interpreter_id is passed by address so the helper can record and compare the loading
// interpreter; the already initialised module, if any, and the interpreter-change message go with
// it.
PyObject* module_create(PyObject* module_origin, PyModuleDef*) {
  return vantile::modules::create_module_once(
      module_origin, &g_interpreter_id, initialised_module(),
      "Interpreter change detected - this module can only be loaded into one interpreter per "
      "process.");
}

// Built for 3.11; another runtime gets a warning and is served anyway.
int warn_on_version_mismatch() {
  // Py_Version packs the runtime version as major, minor, micro, release level and serial bytes;
  // for example 0x030C01F0 (3.12.1 final) gives major 3 and minor 12, and only these two are
  // compared, so micro releases pass silently.
  int major = static_cast<int>((Py_Version >> 24) & 0xff);
  int minor = static_cast<int>((Py_Version >> 16) & 0xff);
  if (major == PY_MAJOR_VERSION && minor == PY_MINOR_VERSION) return 0;
  // Returns -1 when warnings are turned into errors, which then fails module_exec.
  return PyErr_WarnFormat(nullptr, 1,
                          "compile time Python version %d.%d of module '%.100s' %s runtime "
                          "version %d.%d",
                          PY_MAJOR_VERSION, PY_MINOR_VERSION, "wirl", "does not match", major,
                          minor);
}

// Adds `value` (a new reference, or null after an error) to the namespace.
int add(PyObject* module, const char* name, PyObject* value) {
  // Taking ownership first releases `value` on every path; PyModule_AddObjectRef adds its own
  // reference, and a null `value` means its maker already set the exception.
  PyRef owned(value);
  if (!owned) return -1;
  return PyModule_AddObjectRef(module, name, owned.get());
}

int add_type(PyObject* module, const char* name, PyObject* type, PyTypeObject** slot) {
  if (type == nullptr) return -1;
  *slot = reinterpret_cast<PyTypeObject*>(Py_NewRef(type));
  return add(module, name, type);
}

int import_from(PyObject* module, const char* from, const char* name) {
  PyRef imported(PyImport_ImportModule(from));
  if (!imported) return -1;
  // A missing attribute gives null with AttributeError set, which add turns into -1.
  return add(module, name, PyObject_GetAttrString(imported.get(), name));
}

// The module body, in the order of its namespace.
int build_namespace(PyObject* module) {
  Types& t = types();
  // Each group stops at its first failure and leaves the exception set for module_exec.
  if (add_type(module, "Client", make_client_type(module), &t.client) < 0 ||
      add_type(module, "Server", make_server_type(module), &t.server) < 0 ||
      add_type(module, "_RequestHandle", make_request_handle_type(module), &t.request_handle) < 0 ||
      add_type(module, "_UnaryCompletion", make_unary_completion_type(module),
               &t.unary_completion) < 0) {
    return -1;
  }
  if (import_from(module, "concurrent.futures", "Future") < 0 ||
      import_from(module, "enum", "IntEnum") < 0 ||
      add(module, "threading", PyImport_ImportModule("threading")) < 0 ||
      import_from(module, "collections", "deque") < 0 ||
      import_from(module, "queue", "SimpleQueue") < 0 || import_from(module, "queue", "Empty") < 0) {
    return -1;
  }
  if (add(module, "dfc_transport_pair", make_dfc_transport_pair(module)) < 0 ||
      add(module, "create_sync_engine_client_from_factory",
          make_create_sync_engine_client_from_factory(module)) < 0 ||
      add(module, "teardown_sync_engine_from_factory",
          make_teardown_sync_engine_from_factory(module)) < 0) {
    return -1;
  }
  if (add(module, "WIRL_ERROR_DOMAIN", PyUnicode_FromString("wirl")) < 0 ||
      add(module, "WIRL_ERROR_CODE_UNKNOWN", PyLong_FromLong(0)) < 0) {
    return -1;
  }
  // SimpleQueue is read back from the namespace filled just above, so the imports must come before
  // WirlQueue is made.
  PyRef simple_queue(PyObject_GetAttrString(module, "SimpleQueue"));
  if (!simple_queue) return -1;
  if (add(module, "TransportCancel", make_transport_cancel()) < 0 ||
      add(module, "ConnectionReset", make_connection_reset()) < 0 ||
      add(module, "TransportError", make_transport_error()) < 0 ||
      add(module, "WirlQueue", make_wirl_queue(simple_queue.get())) < 0) {
    return -1;
  }
  return add(module, "_cleanup_future_handle", make_cleanup_future_handle(module));
}

int module_exec(PyObject* module) {
  // Running exec again on the same module is a no-op; any other module object is refused.
  if (PyObject* initialised = initialised_module()) {
    if (initialised == module) return 0;
    PyErr_SetString(PyExc_RuntimeError,
                    "Module 'wirl' has already been imported. Re-initialisation is not "
                    "supported.");
    return -1;
  }
  // Short-circuits in this order; begin_module_state runs before build_namespace, which fills the
  // slots of types().
  if (warn_on_version_mismatch() < 0 || begin_module_state(module) < 0 ||
      build_namespace(module) < 0 || prepare_callbacks(module) < 0) {
    // Undone on any failing step so a later import starts afresh; an exec slot must not return -1
    // without an exception, hence the generic ImportError.
    drop_module_state();
    if (!PyErr_Occurred()) PyErr_SetString(PyExc_ImportError, "init wirl");
    return -1;
  }
  return 0;
}

// Empty: every function is added as an object during exec instead.
PyMethodDef no_methods[] = {{nullptr, nullptr, 0, nullptr}};

PyModuleDef_Slot module_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(module_create)},
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "wirl",
    nullptr,  // no docstring
    0,        // no per-module state: one module per process
    no_methods,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace wirl

// Multi-phase initialisation: only the definition is returned here, and the import system then
// calls module_create and module_exec.
PyMODINIT_FUNC PyInit_wirl(void) { return PyModuleDef_Init(&wirl::module_def); }
