#include "module_state.h"

#include "modules/common/py_ref.h"

namespace corvane {
namespace {

using vantile::modules::PyRef;

PyObject* g_module = nullptr;
Names g_names{};
bool g_assertions = true;

int intern_names() {
  struct Entry {
    PyObject** slot;
    const char* text;
  };
  const Entry entries[] = {
      {&g_names.ESUCCESS, "ESUCCESS"},
      {&g_names.EENGINESTOPPED, "EENGINESTOPPED"},
      {&g_names.SyncEngineError, "SyncEngineError"},
      {&g_names.SyncEngineStoppedError, "SyncEngineStoppedError"},
      {&g_names.LogEvent, "LogEvent"},
      {&g_names.report_corvane_event, "report_corvane_event"},
      {&g_names.report_exception, "report_exception"},
      {&g_names.Severity, "Severity"},
      {&g_names.DesktopComponent, "DesktopComponent"},
      {&g_names.CRITICAL, "CRITICAL"},
      {&g_names.CORVANE, "CORVANE"},
      {&g_names.severity, "severity"},
      {&g_names.component, "component"},
      {&g_names.ParseFromString, "ParseFromString"},
      {&g_names.SerializeToString, "SerializeToString"},
      {&g_names.raw_ptr, "raw_ptr"},
      {&g_names.consume_raw_ptr, "consume_raw_ptr"},
      {&g_names.release, "release"},
  };
  for (const Entry& entry : entries) {
    if (*entry.slot != nullptr) continue;  // kept from an earlier, failed load
    *entry.slot = PyUnicode_InternFromString(entry.text);
    if (*entry.slot == nullptr) return -1;
  }
  return 0;
}

// -O and -OO skip assertions; the level cannot change while the process runs.
int read_optimisation_level() {
  PyObject* flags = PySys_GetObject("flags");  // borrowed
  if (flags == nullptr) {
    PyErr_SetString(PyExc_RuntimeError, "sys.flags is missing");
    return -1;
  }
  PyRef optimize(PyObject_GetAttrString(flags, "optimize"));
  if (!optimize) return -1;
  long level = PyLong_AsLong(optimize.get());
  if (level == -1 && PyErr_Occurred()) return -1;
  g_assertions = level == 0;
  return 0;
}

}  // namespace

int begin_module_state(PyObject* module) {
  if (intern_names() < 0 || read_optimisation_level() < 0) return -1;
  g_module = Py_NewRef(module);
  return 0;
}

void drop_module_state() { Py_CLEAR(g_module); }

PyObject* the_module() { return g_module; }

const Names& names() { return g_names; }

PyObject* load_global(PyObject* name) {
  PyObject* value = PyDict_GetItemWithError(PyModule_GetDict(g_module), name);
  if (value == nullptr && !PyErr_Occurred()) {
    value = PyDict_GetItemWithError(PyEval_GetBuiltins(), name);
  }
  if (value == nullptr) {
    if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", name);
    return nullptr;
  }
  return Py_NewRef(value);
}

bool assertions_enabled() { return g_assertions; }

}  // namespace corvane
