/*
 * Attaches C method tables to classes made at run time, and builds module-level functions that
 * carry a module's name.
 */
#include "class_methods.h"

#include "py_ref.h"

namespace wirl {

int add_class_methods(PyObject* type, PyMethodDef* methods) {
  // The table ends at the first entry whose name is null.
  for (PyMethodDef* method = methods; method->ml_name != nullptr; ++method) {
    PyRef descriptor(PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type), method));
    // Setting a special name (__init__, __str__) also updates the type's slot.
    if (!descriptor || PyObject_SetAttrString(type, method->ml_name, descriptor.get()) < 0) {
      return -1;
    }
  }
  return 0;
}

PyObject* make_module_function(PyObject* module, PyMethodDef* def) {
  PyRef module_name(PyModule_GetNameObject(module));
  if (!module_name) return nullptr;
  // The function is bound to no self object, and the module name becomes its __module__.
  return PyCFunction_NewEx(def, nullptr, module_name.get());
}

}  // namespace wirl
