/*
 * Both functions take the pending exception out, prepare what they need and restore it just before
 * the call that consumes it.
 */
#include "modules/common/unraisable.h"

#include "modules/common/py_ref.h"

namespace vantile::modules {

void write_unraisable(const char* where) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyRef object(PyUnicode_FromString(where));
  // If the text cannot be made, that error is cleared and None is used instead, so the original
  // exception is still reported.
  if (!object) {
    PyErr_Clear();
    object = PyRef::borrow(Py_None);
  }
  PyErr_Restore(type, value, traceback);
  PyErr_WriteUnraisable(object.get());
}

void display_and_write_unraisable(const char* where) {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  // The traceback is attached to the normalised instance so it goes along with the exception when
  // it is restored.
  if (traceback != nullptr && value != nullptr) PyException_SetTraceback(value, traceback);
  PyErr_Display(type, value, traceback);
  PyErr_Restore(type, value, traceback);
  write_unraisable(where);
}

}  // namespace vantile::modules
