#include "from_import.h"

#include "modules/common/py_ref.h"

namespace corvane {
namespace {

using vantile::modules::PyRef;

// True while `module` runs its own body: the import system marks the record
// it keeps on the module as initialising until the body returns. Never fails.
bool is_initialising(PyObject* module) {
  PyRef import_record(PyObject_GetAttrString(module, "__spec__"));
  PyRef initialising(import_record ? PyObject_GetAttrString(import_record.get(), "_initializing")
                                   : nullptr);
  int truth = initialising ? PyObject_IsTrue(initialising.get()) : 0;
  PyErr_Clear();
  return truth > 0;
}

// The ImportError of a from-import whose name `imported` lacks, with the
// interpreter's texts (a circular import is named as such). Returns -1.
int raise_cannot_import(PyObject* imported, PyObject* package_name, PyObject* name) {
  PyRef path(PyModule_GetFilenameObject(imported));
  PyRef message;
  if (!path) {
    PyErr_Clear();
    message = PyRef(PyUnicode_FromFormat("cannot import name %R from %R (unknown location)", name,
                                         package_name));
  } else if (is_initialising(imported)) {
    message = PyRef(PyUnicode_FromFormat(
        "cannot import name %R from partially initialized module %R (most likely due to a "
        "circular import) (%S)",
        name, package_name, path.get()));
  } else {
    message = PyRef(PyUnicode_FromFormat("cannot import name %R from %R (%S)", name, package_name,
                                         path.get()));
  }
  if (message) PyErr_SetImportError(message.get(), package_name, path.get());
  return -1;
}

}  // namespace

int import_from(PyObject* module, const char* package, const char* name) {
  PyRef name_object(PyUnicode_FromString(name));
  PyRef package_name(PyUnicode_FromString(package));
  if (!name_object || !package_name) return -1;
  PyRef from_list(PyTuple_Pack(1, name_object.get()));
  if (!from_list) return -1;
  PyRef imported(PyImport_ImportModuleLevelObject(package_name.get(), PyModule_GetDict(module),
                                                  nullptr, from_list.get(), 0));
  if (!imported) return -1;
  PyRef value(PyObject_GetAttr(imported.get(), name_object.get()));
  if (!value) {
    if (!PyErr_ExceptionMatches(PyExc_AttributeError)) return -1;
    PyErr_Clear();
    PyRef full_name(PyUnicode_FromFormat("%s.%s", package, name));
    if (!full_name) return -1;
    value = PyRef(PyImport_GetModule(full_name.get()));
    if (!value) {
      if (PyErr_Occurred()) return -1;
      return raise_cannot_import(imported.get(), package_name.get(), name_object.get());
    }
  }
  return PyModule_AddObjectRef(module, name, value.get());
}

}  // namespace corvane
