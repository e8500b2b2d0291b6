#include "report_event.h"

#include <Python.h>

#include "arguments.h"
#include "module_state.h"
#include "modules/common/callback_gil.h"
#include "modules/common/py_ref.h"
#include "modules/common/unraisable.h"

namespace corvane {
namespace {

using vantile::modules::PyRef;

// report_exception(severity=Severity.CRITICAL, component=DesktopComponent.CORVANE),
// every name read from the module now.
int call_report_exception() {
  PyRef report(load_global(names().report_exception));
  if (!report) return -1;
  PyRef severity_enum(load_global(names().Severity));
  if (!severity_enum) return -1;
  PyRef severity(PyObject_GetAttr(severity_enum.get(), names().CRITICAL));
  if (!severity) return -1;
  PyRef component_enum(load_global(names().DesktopComponent));
  if (!component_enum) return -1;
  PyRef component(PyObject_GetAttr(component_enum.get(), names().CORVANE));
  if (!component) return -1;
  PyRef keywords(PyDict_New());
  if (!keywords || PyDict_SetItem(keywords.get(), names().severity, severity.get()) < 0 ||
      PyDict_SetItem(keywords.get(), names().component, component.get()) < 0) {
    return -1;
  }
  PyRef no_arguments(PyTuple_New(0));
  if (!no_arguments) return -1;
  PyRef result(PyObject_Call(report.get(), no_arguments.get(), keywords.get()));
  return result ? 0 : -1;
}

// Reports the pending exception as an except block would: it is the exception
// being handled (sys.exc_info()) during the call, and whatever the call
// raises has it as its context. 0 when reported; -1 with report_exception's
// own exception pending.
int report_pending_exception() {
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr) PyException_SetTraceback(value, traceback);
  PyRef handled(value);
  Py_XDECREF(type);
  Py_XDECREF(traceback);
  PyObject* previous = PyErr_GetHandledException();
  PyErr_SetHandledException(handled.get());
  int reported = call_report_exception();
  PyErr_SetHandledException(previous);
  Py_XDECREF(previous);
  return reported;
}

// event.ParseFromString(view), then report_corvane_event(event, object).
// False with an exception pending when the event failed.
bool deliver_one(PyObject* event, PyObject* view, PyObject* object) {
  PyRef parsed(PyObject_CallMethodOneArg(event, names().ParseFromString, view));
  if (!parsed) return false;
  PyRef report(load_global(names().report_corvane_event));
  if (!report) return false;
  PyRef reported(PyObject_CallFunctionObjArgs(report.get(), event, object, nullptr));
  return static_cast<bool>(reported);
}

// A read-only view over a copy of one event that the interpreter owns, so
// whatever the parser keeps of it (the view, a slice, an export) stays valid
// once the library's buffer is gone. A null pointer is an empty event,
// whatever length comes with it. New reference, or null with an exception.
PyObject* view_of_copy(const std::uint8_t* data, std::uint64_t length) {
  if (data == nullptr) length = 0;
  if (length > static_cast<std::uint64_t>(PY_SSIZE_T_MAX)) return PyErr_NoMemory();
  PyRef copy(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data),
                                       static_cast<Py_ssize_t>(length)));
  if (!copy) return nullptr;
  return PyMemoryView_FromObject(copy.get());  // read-only: bytes are
}

// The loop over the events with its inner guard: a failed event is reported
// and the next one still goes out. -1 with an exception pending when the call
// as a whole failed (for the outer guard).
int deliver_events(const std::uint8_t* const* data, const std::uint64_t* lengths,
                   void* const* objects, std::uint64_t count) {
  PyRef log_event(load_global(names().LogEvent));
  if (!log_event) return -1;
  // One message serves every event of the call, refilled each time.
  PyRef event(PyObject_CallNoArgs(log_event.get()));
  if (!event) return -1;
  for (std::uint64_t i = 0; i < count; ++i) {
    PyObject* object = objects[i] != nullptr ? static_cast<PyObject*>(objects[i]) : Py_None;
    PyRef view(view_of_copy(data[i], lengths[i]));
    if (!view) return -1;
    if (deliver_one(event.get(), view.get(), object)) continue;
    // Only an Exception costs just this event; anything else escapes.
    if (!PyErr_ExceptionMatches(PyExc_Exception) || report_pending_exception() < 0) return -1;
  }
  return 0;
}

}  // namespace

extern "C" void c_report_event(const std::uint8_t* const* data, const std::uint64_t* lengths,
                               void* const* objects, std::uint64_t count) {
  vantile::modules::CallbackGil gil;
  if (!gil.held()) return;  // the interpreter is exiting: nobody to tell
  // A thread that let go of the lock with an exception pending gets it back
  // untouched.
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  if (deliver_events(data, lengths, objects, count) < 0) {
    if (!PyErr_ExceptionMatches(PyExc_Exception) || report_pending_exception() < 0) {
      vantile::modules::display_and_write_unraisable("corvane_python.c_report_event");
    }
  }
  PyErr_Restore(type, value, traceback);
}

}  // namespace corvane
