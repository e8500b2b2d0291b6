/*
 * Provides helpers for the creation and body steps of the C API modules. Each one follows the C
 * API convention and returns -1 or null with an exception set. None keeps state beyond what the
 * caller passes in.
 */
#include "modules/common/module_state_steps.h"

#include "modules/common/py_ref.h"

namespace vantile::modules {

int intern_names(std::span<const InternedName> names) {
  for (const InternedName& name : names) {
    if (*name.slot != nullptr) continue;
    *name.slot = PyUnicode_InternFromString(name.text);
    // Slots filled before a failure stay filled, so the next call starts again at the first empty
    // one.
    if (*name.slot == nullptr) return -1;
  }
  return 0;
}

int read_assertions_enabled(bool* enabled) {
  PyObject* flags = PySys_GetObject("flags");  // borrowed
  if (flags == nullptr) {
    PyErr_SetString(PyExc_RuntimeError, "lost sys.flags");
    return -1;
  }
  PyRef optimize(PyObject_GetAttrString(flags, "optimize"));
  if (!optimize) return -1;
  long level = PyLong_AsLong(optimize.get());
  // -1 is also a valid level, so only a pending error marks a failure.
  if (level == -1 && PyErr_Occurred()) return -1;
  *enabled = level == 0;
  return 0;
}

PyObject* load_module_global(PyObject* module_dict, PyObject* builtins, PyObject* name) {
  PyObject* value = PyDict_GetItemWithError(module_dict, name);
  // The built-in names are searched only when the name is missing and no lookup error is pending.
  if (value == nullptr && !PyErr_Occurred()) value = PyDict_GetItemWithError(builtins, name);
  if (value == nullptr) {
    // A lookup error, such as one raised by a key's __hash__, is kept and not replaced by
    // NameError.
    if (!PyErr_Occurred()) PyErr_Format(PyExc_NameError, "name '%U' is not defined", name);
    return nullptr;
  }
  // Both dictionary lookups return borrowed references, so a new one is made for the caller.
  return Py_NewRef(value);
}

PyObject* create_module_once(PyObject* module_origin, std::int64_t* interpreter_id,
                             PyObject* initialised, const char* refusal) {
  std::int64_t id = PyInterpreterState_GetID(PyInterpreterState_Get());
  // PyInterpreterState_GetID returns -1 only on failure, with an exception set.
  if (id == -1) return nullptr;
  if (*interpreter_id == -1) {
    *interpreter_id = id;
  } else if (*interpreter_id != id) {
    PyErr_SetString(PyExc_ImportError, refusal);
    return nullptr;
  }
  // The interpreter check runs before the existing module is returned, so a second interpreter is
  // refused even then.
  if (initialised != nullptr) return Py_NewRef(initialised);
  PyRef name(PyObject_GetAttrString(module_origin, "name"));
  if (!name) return nullptr;
  return PyModule_NewObject(name.get());
}

}  // namespace vantile::modules
