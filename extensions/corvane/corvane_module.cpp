// The module's entry point: multi-phase initialisation of "corvane_python"
// into one interpreter per process, and the module body that builds its
// namespace in order.

#include <Python.h>

#include "fp_dfc.h"
#include "from_import.h"
#include "module_state.h"
#include "modules/common/callback_gil.h"
#include "modules/common/module_state_steps.h"
#include "modules/common/py_ref.h"
#include "report_event.h"
#include "sync_engine_object.h"
#include "vantile_core/engine.h"

namespace corvane {
namespace {

using vantile::modules::PyRef;

// The interpreter that first loaded the module; no other may.
int64_t g_interpreter_id = -1;

PyObject* module_create(PyObject* module_origin, PyModuleDef*) {
  return vantile::modules::create_module_once(
      module_origin, &g_interpreter_id, the_module(),
      "corvane_python can only be loaded into one interpreter per process");
}

// Adds `value` to the namespace; -1 with an exception set when it is null
// (its making failed) or cannot be added.
int add(PyObject* module, const char* name, const PyRef& value) {
  if (!value) return -1;
  return PyModule_AddObjectRef(module, name, value.get());
}

const struct {
  const char* package;
  const char* name;
} kClientImports[] = {
    {"vantile.components.desktop_components", "DesktopComponent"},
    {"vantile.exception.reporting", "report_exception"},
    {"vantile.exception.severity", "Severity"},
    {"vantile.proto.logging_events.logging_events_pb2", "LogEvent"},
    {"vantile.proto.corvane.sync_engine_pb2", "SyncEngineCreateArgs"},
    {"vantile.sync_engine.corvane.thin_client.logging", "report_corvane_event"},
    {"vantile.sync_engine_boundary.exceptions", "SyncEngineStoppedError"},
};

// The module body, in the order of its namespace. The types get their
// methods only once everything else is in place, so code that the client's
// imports run sees types without them.
int build_namespace(PyObject* module) {
  PyRef engine_type(make_sync_engine_type(module));
  if (add(module, "CorvaneSyncEngine", engine_type) < 0) return -1;
  PyRef fp_dfc_type(make_fp_dfc_type(module));
  if (add(module, "FpDfc", fp_dfc_type) < 0) return -1;
  for (const auto& entry : kClientImports) {
    if (import_from(module, entry.package, entry.name) < 0) return -1;
  }
  if (PyModule_AddIntConstant(module, "ESUCCESS", VANTILE_CORE_ESUCCESS) < 0 ||
      PyModule_AddIntConstant(module, "EENGINESTOPPED", VANTILE_CORE_EENGINESTOPPED) < 0 ||
      PyModule_AddIntConstant(module, "ESENDFAILED", VANTILE_CORE_ESENDFAILED) < 0 ||
      PyModule_AddIntConstant(module, "EBADARGUMENT", VANTILE_CORE_EBADARGUMENT) < 0) {
    return -1;
  }
  PyRef error(PyErr_NewException("corvane_python.SyncEngineError", PyExc_Exception, nullptr));
  if (add(module, "SyncEngineError", error) < 0) return -1;
  return add_sync_engine_methods(engine_type.get()) < 0 || add_fp_dfc_methods(fp_dfc_type.get()) < 0
             ? -1
             : 0;
}

int module_exec(PyObject* module) {
  if (PyObject* initialised = the_module()) {
    if (initialised == module) return 0;
    PyErr_SetString(PyExc_RuntimeError,
                    "corvane_python has already been initialised; it cannot be initialised "
                    "again");
    return -1;
  }
  if (begin_module_state(module) < 0 || build_namespace(module) < 0 ||
      vantile::modules::prepare_callbacks(module) < 0) {
    drop_module_state();
    return -1;
  }
  Py_BEGIN_ALLOW_THREADS
  (void)register_event_logger(c_report_event);  // its status tells the binding nothing
  Py_END_ALLOW_THREADS
  return 0;
}

PyModuleDef_Slot module_slots[] = {
    {Py_mod_create, reinterpret_cast<void*>(module_create)},
    {Py_mod_exec, reinterpret_cast<void*>(module_exec)},
    {0, nullptr},
};

PyModuleDef module_def = {
    PyModuleDef_HEAD_INIT,
    "corvane_python",
    nullptr,
    0,  // no per-module state: one module per process
    nullptr,
    module_slots,
    nullptr,
    nullptr,
    nullptr,
};

}  // namespace
}  // namespace corvane

PyMODINIT_FUNC PyInit_corvane_python(void) { return PyModuleDef_Init(&corvane::module_def); }
