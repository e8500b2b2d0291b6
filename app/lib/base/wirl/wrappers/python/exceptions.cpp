/*
 * Creates the module's three exception classes with PyErr_NewExceptionWithDoc. TransportCancel and
 * ConnectionReset are plain subclasses. TransportError gets __init__ and __str__ added after
 * creation through add_class_methods; it stores domain, code and desc as instance attributes and
 * builds its string from them at each call.
 */
#include "exceptions.h"

#include "arguments.h"
#include "class_methods.h"
#include "py_ref.h"

namespace wirl {
namespace {

constexpr char kTransportCancelDoc[] =
    "Raised when the connection is broken (for example the server crashed).\n"
    "\n"
    "At present it is raised only for cancellations of in-process calls.";

constexpr char kConnectionResetDoc[] =
    "Raised when the connection that backs the WIRL protocol has been reset.";

constexpr char kTransportErrorDoc[] =
    "Raised when the server side of the connection returns an error\n"
    "(for example an API endpoint returns an error).";

// The base initialiser is not called: the fields are the whole state.
PyObject* transport_error_init(PyObject* self, PyObject* args, PyObject* kwargs) {
  // All three are required and may be given by position or keyword, for example
  // TransportError("d", 3, "x").
  static const char* keywords[] = {"domain", "code", "desc", nullptr};
  PyObject *domain, *code, *desc;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOO:__init__", const_cast<char**>(keywords),
                                   &domain, &code, &desc)) {
    return nullptr;
  }
  // Exact types only: code=True is refused, because bool is not exactly int.
  if (!check_argument(domain, &PyUnicode_Type, "domain", false) ||
      !check_argument(code, &PyLong_Type, "code", false) ||
      !check_argument(desc, &PyUnicode_Type, "desc", false)) {
    return nullptr;
  }
  // Stored as plain attributes, which __str__ reads back at each call.
  if (PyObject_SetAttrString(self, "domain", domain) < 0 ||
      PyObject_SetAttrString(self, "code", code) < 0 ||
      PyObject_SetAttrString(self, "desc", desc) < 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

PyObject* transport_error_str(PyObject* self, PyObject*) {
  PyRef domain(PyObject_GetAttrString(self, "domain"));
  if (!domain) return nullptr;
  PyRef code(PyObject_GetAttrString(self, "code"));
  if (!code) return nullptr;
  PyRef desc(PyObject_GetAttrString(self, "desc"));
  if (!desc) return nullptr;
  PyRef parts[3];
  PyObject* const values[] = {domain.get(), code.get(), desc.get()};
  // Each field goes through format(value, ""); for example domain "d", code 3 and desc "x" give
  // "(transport type: d, error code: 3, error message: x)".
  for (int i = 0; i < 3; ++i) {
    parts[i] = PyRef(PyObject_Format(values[i], nullptr));
    if (!parts[i]) return nullptr;
  }
  return PyUnicode_FromFormat("(transport type: %U, error code: %U, error message: %U)",
                              parts[0].get(), parts[1].get(), parts[2].get());
}

PyMethodDef transport_error_methods[] = {
    {"__init__", as_method(transport_error_init), METH_VARARGS | METH_KEYWORDS, nullptr},
    {"__str__", transport_error_str, METH_NOARGS, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyObject* make_transport_cancel() {
  return PyErr_NewExceptionWithDoc("wirl.TransportCancel", kTransportCancelDoc, nullptr, nullptr);
}

PyObject* make_connection_reset() {
  return PyErr_NewExceptionWithDoc("wirl.ConnectionReset", kConnectionResetDoc, nullptr, nullptr);
}

PyObject* make_transport_error() {
  PyRef type(
      PyErr_NewExceptionWithDoc("wirl.TransportError", kTransportErrorDoc, nullptr, nullptr));
  // Setting __init__ and __str__ on the class also updates its slots, so instances use them.
  if (!type || add_class_methods(type.get(), transport_error_methods) < 0) return nullptr;
  return type.release();
}

}  // namespace wirl
