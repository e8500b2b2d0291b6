#pragma once

// What corvane_python remembers between calls. The module loads into one
// interpreter per process, once, so this is process-wide.

#include <Python.h>

namespace corvane {

// Starts the module body on `module`: keeps a strong reference to it (library
// callbacks reach the module through it, never by importing: they can fire
// while the import lock is held), interns the names below and reads the
// optimisation level. -1 with an exception set.
int begin_module_state(PyObject* module);
// Forgets a module whose body failed, so a later import can try again.
void drop_module_state();
// The module once its body has begun, or null. Borrowed.
PyObject* the_module();

// Module-level names the code reads at each use, interned once.
struct Names {
  PyObject* ESUCCESS;
  PyObject* EENGINESTOPPED;
  PyObject* SyncEngineError;
  PyObject* SyncEngineStoppedError;
  PyObject* LogEvent;
  PyObject* report_corvane_event;
  PyObject* report_exception;
  PyObject* Severity;
  PyObject* DesktopComponent;
  PyObject* CRITICAL;
  PyObject* CORVANE;
  PyObject* severity;
  PyObject* component;
  PyObject* ParseFromString;
  PyObject* SerializeToString;
  PyObject* raw_ptr;
  PyObject* consume_raw_ptr;
};
const Names& names();

// A module-level name as the module body sees it at this moment: the module
// namespace first, then the built-in names. New reference, or null with
// NameError set.
PyObject* load_global(PyObject* name);

// False when the interpreter runs with -O: assertions are skipped then.
bool assertions_enabled();

}  // namespace corvane
