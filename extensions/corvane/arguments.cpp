/*
 * Helpers shared by the module's functions: they turn call results into exact bytes or a 64-bit
 * value, pin a bytes or bytearray buffer, and turn a library status into a Python exception.
 * Status constants and exception classes are fetched through load_global at each call, so
 * rebinding them in the module namespace takes effect at once. check_status compares against
 * ESUCCESS, then EENGINESTOPPED, and otherwise raises SyncEngineError with the status.
 */
#include "arguments.h"

#include "module_state.h"
#include "modules/common/py_ref.h"

namespace corvane {

using vantile::modules::PyRef;

PyObject* serialize_exactly_bytes(PyObject* message) {
  PyRef serialized(PyObject_CallMethodNoArgs(message, names().SerializeToString));
  if (!serialized) return nullptr;
  // Exact check: a bytes subclass is refused.
  if (!PyBytes_CheckExact(serialized.get())) {
    PyErr_Format(PyExc_TypeError, "expected bytes, %.200s found",
                 Py_TYPE(serialized.get())->tp_name);
    return nullptr;
  }
  return serialized.release();
}

bool call_for_u64(PyObject* object, PyObject* method, std::uint64_t* value) {
  PyRef result(PyObject_CallMethodNoArgs(object, method));
  if (!result) return false;
  // Makes the size_t conversion cover every 64-bit value.
  static_assert(sizeof(size_t) == sizeof(std::uint64_t));
  size_t converted = PyLong_AsSize_t(result.get());
  // -1 is also the valid value 2^64-1, so only a set exception marks failure.
  if (converted == static_cast<size_t>(-1) && PyErr_Occurred()) return false;
  *value = converted;
  return true;
}

HeldBytes::~HeldBytes() {
  // Released only if the export succeeded.
  if (held_) PyBuffer_Release(&view_);
}

bool HeldBytes::hold(PyObject* value, const char* argument) {
  if (!PyBytes_Check(value) && !PyByteArray_Check(value)) {
    PyErr_Format(PyExc_TypeError,
                 "Argument '%.200s' has incorrect type (expected bytes or bytearray, got %.200s)",
                 argument, Py_TYPE(value)->tp_name);
    return false;
  }
  // On failure held_ stays false, so the destructor releases nothing.
  if (PyObject_GetBuffer(value, &view_, PyBUF_SIMPLE) < 0) return false;
  held_ = true;
  return true;
}

namespace {

// status == module.<name>, read now. 1 equal, 0 not, -1 with an exception.
int status_equals(PyObject* status, PyObject* name) {
  PyRef constant(load_global(name));
  if (!constant) return -1;
  return PyObject_RichCompareBool(status, constant.get(), Py_EQ);
}

void raise_instance(PyObject* instance) {
  PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(instance)), instance);
}

}  // namespace

PyObject* raise_sync_engine_error(PyObject* argument) {
  PyRef error_class(load_global(names().SyncEngineError));
  if (!error_class) return nullptr;
  PyRef error(PyObject_CallOneArg(error_class.get(), argument));
  if (!error) return nullptr;
  // The module's SyncEngineError may have been rebound to something that is not an exception
  // class.
  if (!PyExceptionInstance_Check(error.get())) {
    PyErr_SetString(PyExc_TypeError, "exceptions must derive from BaseException");
    return nullptr;
  }
  raise_instance(error.get());
  return nullptr;
}

void raise_no_argument(PyObject* name) {
  PyRef error_class(load_global(name));
  if (!error_class) return;
  PyRef error(PyObject_CallNoArgs(error_class.get()));
  if (!error) return;
  if (!PyExceptionInstance_Check(error.get())) {
    PyErr_SetString(PyExc_TypeError, "exceptions must derive from BaseException");
    return;
  }
  raise_instance(error.get());
}

int check_status(std::int32_t status) {
  PyRef status_object(PyLong_FromLong(status));
  if (!status_object) return -1;
  // ESUCCESS is tried first, so if both constants were equal a status matching them counts as
  // success.
  int success = status_equals(status_object.get(), names().ESUCCESS);
  if (success != 0) return success < 0 ? -1 : 0;
  int stopped = status_equals(status_object.get(), names().EENGINESTOPPED);
  if (stopped < 0) return -1;
  if (stopped) {
    raise_no_argument(names().SyncEngineStoppedError);
    return -1;
  }
  raise_sync_engine_error(status_object.get());
  return -1;
}

bool check_engine(const void* engine) {
  // A null engine passes whenever assertions_enabled() reports false.
  if (engine != nullptr || !assertions_enabled()) return true;
  PyErr_SetNone(PyExc_AssertionError);
  return false;
}

}  // namespace corvane
