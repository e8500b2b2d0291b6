#include "modules/common/class_methods.h"

#include "modules/common/py_ref.h"

namespace vantile::modules {
namespace {

PyObject* make_class_attribute(PyObject* type, PyMethodDef* method) {
  if ((method->ml_flags & METH_STATIC) == 0) {
    return PyDescr_NewMethod(reinterpret_cast<PyTypeObject*>(type), method);
  }
  // Bound to the class, as a type's own table binds it (its __qualname__).
  PyRef function(PyCFunction_NewEx(method, type, nullptr));
  return function ? PyStaticMethod_New(function.get()) : nullptr;
}

}  // namespace

int add_class_methods(PyObject* type, PyMethodDef* methods) {
  for (PyMethodDef* method = methods; method->ml_name != nullptr; ++method) {
    PyRef attribute(make_class_attribute(type, method));
    // Setting a special name (__init__, __str__) also updates the type's slot.
    if (!attribute || PyObject_SetAttrString(type, method->ml_name, attribute.get()) < 0) {
      return -1;
    }
  }
  return 0;
}

PyObject* make_module_function(PyObject* module, PyMethodDef* def) {
  PyRef module_name(PyModule_GetNameObject(module));
  if (!module_name) return nullptr;
  return PyCFunction_NewEx(def, nullptr, module_name.get());
}

}  // namespace vantile::modules
