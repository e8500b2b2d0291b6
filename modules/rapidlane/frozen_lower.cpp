/*
 * Lower-cases a str through the fixed case table: the text is copied into a four-byte buffer, each
 * code point is replaced by lower_code_point, and a new str is built from it.
 */
#include "frozen_lower.h"

#include "case_table.h"

namespace rapidlane {

PyObject* frozen_lower_str(PyObject* text) {
  // None is tested before the type check so it gets its own ValueError rather than a TypeError.
  if (text == Py_None) {
    PyErr_SetString(PyExc_ValueError, "Cannot use `vn_lower` with a `None` argument");
    return nullptr;
  }
  if (!PyUnicode_Check(text)) {
    PyErr_Format(PyExc_TypeError, "Expected unicode string, but got %s", Py_TYPE(text)->tp_name);
    return nullptr;
  }
  const Py_ssize_t length = PyUnicode_GET_LENGTH(text);
  Py_UCS4* buffer = PyUnicode_AsUCS4Copy(text);
  if (!buffer) return nullptr;
  for (Py_ssize_t i = 0; i < length; ++i) buffer[i] = lower_code_point(buffer[i]);
  PyObject* result = PyUnicode_FromKindAndData(PyUnicode_4BYTE_KIND, buffer, length);
  PyMem_Free(buffer);
  return result;
}

}  // namespace rapidlane
