/*
 * Holds corvane_python's process-wide state: the module object, its interned attribute names and
 * the assertion flag. begin_module_state fills these before the module body runs, and the other
 * functions read them afterwards. drop_module_state undoes only the module reference.
 */
#include "module_state.h"

#include "modules/common/module_state_steps.h"

namespace corvane {
namespace {

// Set last in begin_module_state, so a failed interning or flag read leaves it null and the_module
// reports no module.
PyObject* g_module = nullptr;
Names g_names{};
// Assertions count as on until begin_module_state reads the interpreter's setting.
bool g_assertions = true;

int intern_names() {
  const vantile::modules::InternedName entries[] = {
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
  };
  return vantile::modules::intern_names(entries);
}

}  // namespace

int begin_module_state(PyObject* module) {
  if (intern_names() < 0 || vantile::modules::read_assertions_enabled(&g_assertions) < 0) {
    return -1;
  }
  g_module = Py_NewRef(module);
  return 0;
}

void drop_module_state() { Py_CLEAR(g_module); }

PyObject* the_module() { return g_module; }

const Names& names() { return g_names; }

// Needs a successful begin_module_state first, because g_module's dict is read directly.
PyObject* load_global(PyObject* name) {
  // Builtins as the calling thread sees them: a library thread has no frame,
  // and gets the interpreter's.
  return vantile::modules::load_module_global(PyModule_GetDict(g_module), PyEval_GetBuiltins(),
                                              name);
}

bool assertions_enabled() { return g_assertions; }

}  // namespace corvane
