/*
 * Implements the C callbacks that the transport library calls for unary requests, streaming
 * requests and invalidations. Each goes through run_callback, which takes the interpreter lock,
 * turns the opaque context back into its Python object, runs a body that calls a method on it, and
 * sends any failure to sys.unraisablehook. Terminal callbacks release the library's context
 * reference; stream items and invalidations keep it. unary_callbacks and stream_callbacks bundle a
 * context with these functions for one request.
 */
#include "request_callbacks.h"

#include <Python.h>

#include <cstring>

#include "arguments.h"
#include "callback_gil.h"
#include "module_state.h"
#include "modules/common/unraisable.h"
#include "py_ref.h"

namespace wirl {
namespace {

// Whether a callback is the last for its request, and so releases the library's context reference.
enum class Ends { request, nothing };

// The steps every callback shares. `body` gets the context object and
// returns a new reference, or null with an exception set.
template <class Body>
void run_callback(const char* where, void* context, Ends ends, Body body) {
  CallbackGil gil;
  // Without the lock no Python object may be touched, so the callback returns at once.
  if (!gil.held()) return;
  if (context == nullptr) {
    if (assertions_enabled()) {
      PyErr_SetNone(PyExc_AssertionError);
    } else {
      PyErr_SetString(PyExc_SystemError, "callback without a context");
    }
    vantile::modules::write_unraisable(where);
    return;
  }
  // `object` holds its own reference while the body runs, separate from the library's reference
  // dropped below.
  PyRef object = PyRef::borrow(static_cast<PyObject*>(context));
  PyRef result(body(object.get()));
  if (!result) vantile::modules::write_unraisable(where);
  // Dropped after the body, even when the body failed, so the context outlives the call made on
  // it.
  if (ends == Ends::request) Py_DECREF(object.get());  // the library's reference
}

PyObject* bytes_of(const WirlBuffer* buffer) {
  // A missing buffer or data pointer gives empty bytes instead of reading from null.
  if (buffer == nullptr || buffer->data == nullptr) return PyBytes_FromStringAndSize("", 0);
  return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(buffer->data),
                                   static_cast<Py_ssize_t>(buffer->len));
}

// A negative length n selects the first strlen + n bytes of the text.
PyObject* error_text(const char* text, int64_t len) {
  if (text == nullptr) len = 0;
  // For example, text "abcdef" with len -2 gives 6 + (-2) = 4 bytes, "abcd"; a null text gives "".
  if (len < 0) len += static_cast<int64_t>(std::strlen(text));
  if (len <= 0) return PyUnicode_FromStringAndSize("", 0);
  // Invalid UTF-8 raises UnicodeDecodeError, which ends up in sys.unraisablehook.
  return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(len), "strict");
}

// TransportError(domain, code, desc), the class as the module names it now.
PyObject* transport_error(const WirlErrorInfo* info) {
  // Looked up at each call, so the module's current TransportError is used.
  PyRef type(load_global(names().TransportError));
  if (!type) return nullptr;
  PyRef domain(error_text(info->domain, info->domain_len));
  if (!domain) return nullptr;
  PyRef code(PyLong_FromLongLong(info->code));
  if (!code) return nullptr;
  PyRef desc(error_text(info->desc, info->desc_len));
  if (!desc) return nullptr;
  return PyObject_CallFunctionObjArgs(type.get(), domain.get(), code.get(), desc.get(), nullptr);
}

PyObject* transport_cancel() {
  PyRef type(load_global(names().TransportCancel));
  return type ? PyObject_CallNoArgs(type.get()) : nullptr;
}

PyObject* call_with(PyObject* object, PyObject* method, PyObject* argument) {
  // A null argument means building it failed and its exception is still pending; the null is
  // passed on.
  if (argument == nullptr) return nullptr;
  // Takes ownership of the new reference `argument` and releases it after the method call.
  PyRef owned(argument);
  return PyObject_CallMethodOneArg(object, method, argument);
}

extern "C" void unary_done(void* context, const WirlBuffer* result) {
  run_callback("wirl._unary_done", context, Ends::request, [&](PyObject* future) {
    return call_with(future, names().set_result, bytes_of(result));
  });
}

extern "C" void unary_error(void* context, const WirlErrorInfo* error) {
  run_callback("wirl._unary_error", context, Ends::request, [&](PyObject* future) {
    return call_with(future, names().set_exception, transport_error(error));
  });
}

extern "C" void unary_cancel(void* context) {
  run_callback("wirl._unary_cancel", context, Ends::request, [&](PyObject* future) {
    return call_with(future, names().set_exception, transport_cancel());
  });
}

extern "C" void stream_item(void* context, const WirlBuffer* item) {
  // Items are not terminal: the queue keeps the library's reference for later items and the final
  // callback.
  run_callback("wirl._stream_item", context, Ends::nothing, [&](PyObject* queue) {
    return call_with(queue, names().notify, bytes_of(item));
  });
}

extern "C" void stream_error(void* context, const WirlErrorInfo* error) {
  run_callback("wirl._stream_error", context, Ends::request, [&](PyObject* queue) {
    return call_with(queue, names().notify_err, transport_error(error));
  });
}

extern "C" void stream_done(void* context) {
  run_callback("wirl._stream_done", context, Ends::request, [&](PyObject* queue) {
    return PyObject_CallMethodNoArgs(queue, names().notify_done);
  });
}

extern "C" void stream_cancel(void* context) {
  run_callback("wirl._stream_cancel", context, Ends::request, [&](PyObject* queue) {
    return PyObject_CallMethodNoArgs(queue, names().notify_cancel);
  });
}

}  // namespace

WirlUnaryCallbacks unary_callbacks(void* future) {
  return WirlUnaryCallbacks{future, unary_done, unary_error, unary_cancel};
}

WirlStreamCallbacks stream_callbacks(void* queue) {
  return WirlStreamCallbacks{queue, stream_item, stream_error, stream_done, stream_cancel};
}

extern "C" void invalidation_handler(void* handler) {
  // Invalidations may come more than once, so the handler's reference is never dropped here.
  run_callback("wirl._invalidation_handler", handler, Ends::nothing,
               [](PyObject* function) { return PyObject_CallNoArgs(function); });
}

}  // namespace wirl
