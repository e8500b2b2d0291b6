/*
 * Argument checks and error raising shared by the extension types. Each check returns true, or
 * false or null with a Python exception already set, so the caller can return null at once. The
 * two single_argument overloads parse one argument given by position or keyword. The fastcall
 * overload builds a tuple and dict only when the call is not exactly one positional argument, so
 * the interpreter's own parser writes the error. require_handle picks its exception class from the
 * optimisation level held in module_state.
 */
#include "arguments.h"

#include "module_state.h"
#include "py_ref.h"

#include <string>

namespace wirl {

bool check_argument(PyObject* value, PyTypeObject* type, const char* name, bool none_ok) {
  // Exact type match only: a subclass of `type` is refused, and so is None unless `none_ok` is
  // set.
  if (Py_IS_TYPE(value, type) || (none_ok && value == Py_None)) return true;
  PyErr_Format(PyExc_TypeError, "Argument '%.200s' has incorrect type (expected %.200s, got %.200s)",
               name, type->tp_name, Py_TYPE(value)->tp_name);
  return false;
}

bool require_bytes(PyObject* value) {
  if (PyBytes_Check(value)) return true;
  PyErr_Format(PyExc_TypeError, "expected bytes, %.200s found", Py_TYPE(value)->tp_name);
  return false;
}

PyObject* single_argument(const char* function, const char* name, PyObject* args,
                          PyObject* kwargs) {
  // The text after ':' names the function in the parser's messages; for example, function
  // "register_unary" gives the format "O:register_unary".
  std::string format = std::string("O:") + function;
  const char* keyword_list[] = {name, nullptr};
  PyObject* value = nullptr;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, format.c_str(), const_cast<char**>(keyword_list),
                                   &value)) {
    return nullptr;
  }
  return value;  // borrowed from the caller's arguments, which outlive the call
}

PyObject* single_argument(const char* function, const char* name, PyObject* const* args,
                          Py_ssize_t nargs, PyObject* kwnames) {
  // Exactly one positional argument and no keywords needs no parsing, and args[0] is returned
  // borrowed.
  if (nargs == 1 && (kwnames == nullptr || PyTuple_GET_SIZE(kwnames) == 0)) return args[0];
  // Anything else goes the slow way, for the interpreter's own messages.
  PyRef tuple(PyTuple_New(nargs));
  if (!tuple) return nullptr;
  for (Py_ssize_t i = 0; i < nargs; ++i) PyTuple_SET_ITEM(tuple.get(), i, Py_NewRef(args[i]));
  PyRef keywords;
  if (kwnames != nullptr && PyTuple_GET_SIZE(kwnames) > 0) {
    keywords = PyRef(PyDict_New());
    if (!keywords) return nullptr;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(kwnames); ++i) {
      // Keyword values follow the nargs positional values in args, in the order of kwnames.
      if (PyDict_SetItem(keywords.get(), PyTuple_GET_ITEM(kwnames, i), args[nargs + i]) < 0) {
        return nullptr;
      }
    }
  }
  // Borrowed from `args` as well: the tuple and dict only added references.
  return single_argument(function, name, tuple.get(), keywords.get());
}

bool require_handle(const void* handle, const char* message) {
  if (handle != nullptr) return true;
  PyErr_SetString(assertions_enabled() ? PyExc_AssertionError : PyExc_RuntimeError, message);
  return false;
}

void raise_object(PyObject* value) {
  if (PyExceptionInstance_Check(value)) {
    // The instance's own type is used as the exception class, as `raise instance` does.
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(value)), value);
  } else if (PyExceptionClass_Check(value)) {
    // A class is raised as an instance made with no arguments; if that call fails, its exception
    // stays set.
    PyRef instance(PyObject_CallNoArgs(value));
    if (!instance) return;
    if (!PyExceptionInstance_Check(instance.get())) {
      PyErr_Format(PyExc_TypeError,
                   "calling %R should have returned an instance of BaseException, not %s",
                   value, Py_TYPE(instance.get())->tp_name);
      return;
    }
    PyErr_SetObject(value, instance.get());
  } else {
    PyErr_SetString(PyExc_TypeError, "exceptions must derive from BaseException");
  }
}

PyObject* refuse_pickling(PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError,
                  "self._ptr cannot be converted to a Python object for pickling");
  return nullptr;
}

}  // namespace wirl
