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

enum class Delivery { delivered, event_failed, call_failed };

// event.ParseFromString(view), then report_corvane_event(event, object). The
// view is released right after parsing, so nothing can read the library's
// buffer once the call is over.
Delivery deliver_one(PyObject* event, PyObject* view, PyObject* object) {
  PyRef parsed(PyObject_CallMethodOneArg(event, names().ParseFromString, view));
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyRef released(PyObject_CallMethodNoArgs(view, names().release));
  if (!released) {
    // Still exported (the parser kept a view of it): that outweighs a parse
    // failure, and ends the call.
    Py_XDECREF(type);
    Py_XDECREF(value);
    Py_XDECREF(traceback);
    return Delivery::call_failed;
  }
  PyErr_Restore(type, value, traceback);
  if (!parsed) return Delivery::event_failed;
  PyRef report(load_global(names().report_corvane_event));
  if (!report) return Delivery::event_failed;
  PyRef reported(PyObject_CallFunctionObjArgs(report.get(), event, object, nullptr));
  return reported ? Delivery::delivered : Delivery::event_failed;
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
  static char no_bytes[1];
  for (std::uint64_t i = 0; i < count; ++i) {
    PyObject* object = objects[i] != nullptr ? static_cast<PyObject*>(objects[i]) : Py_None;
    char* bytes = data[i] != nullptr ? reinterpret_cast<char*>(const_cast<std::uint8_t*>(data[i]))
                                     : no_bytes;
    PyRef view(PyMemoryView_FromMemory(bytes, static_cast<Py_ssize_t>(lengths[i]), PyBUF_READ));
    if (!view) return -1;
    switch (deliver_one(event.get(), view.get(), object)) {
      case Delivery::delivered:
        break;
      case Delivery::call_failed:
        return -1;
      case Delivery::event_failed:
        // Only an Exception costs just this event; anything else escapes.
        if (!PyErr_ExceptionMatches(PyExc_Exception) || report_pending_exception() < 0) {
          return -1;
        }
        break;
    }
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
