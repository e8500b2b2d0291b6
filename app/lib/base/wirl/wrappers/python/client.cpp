/*
 * Defines the client-side Python types. Client wraps a library client handle and starts unary or
 * server-streaming requests; _RequestHandle holds the per-request handle that the library writes
 * out. A request allocates a handle object and a context (a Future for unary, a WirlQueue for
 * streaming), adds one context reference for the library, and starts the request with the
 * interpreter lock released. It then stores the handle object on the context as `_handle`. Unary
 * futures also get _cleanup_future_handle as a done-callback, which calls abandon() on that
 * handle.
 */
#include "client.h"

#include <utility>

#include "arguments.h"
#include "callback_gil.h"
#include "class_methods.h"
#include "module_state.h"
#include "py_ref.h"
#include "request_callbacks.h"

namespace wirl {
namespace {

// Text of the AssertionError or RuntimeError raised when a method runs on a Client without a
// handle.
constexpr char kNoClient[] = "No underlying wirl client!";

ClientObject* as_client(PyObject* self) { return as_handle_object<WirlClient>(self); }
RequestHandleObject* as_handle(PyObject* self) {
  return as_handle_object<WirlRequestHandle>(self);
}

// ---- _RequestHandle ----

void abandon_handle(RequestHandleObject* self) {
  // Clearing ptr before the library call makes abandon idempotent: a second call, or the dealloc
  // after abandon(), finds null and does nothing.
  if (WirlRequestHandle* handle = std::exchange(self->ptr, nullptr)) {
    wirl_client_request_handle_abandon(handle);
  }
}

PyObject* request_handle_abandon(PyObject* self, PyObject*) {
  abandon_handle(as_handle(self));
  Py_RETURN_NONE;
}

PyMethodDef request_handle_methods[] = {
    {"abandon", request_handle_abandon, METH_NOARGS,
     "Gives the request handle back to the transport library. A second call does nothing."},
    WIRL_REFUSED_PICKLING_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot request_handle_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(empty_new)},
    {Py_tp_dealloc,
     reinterpret_cast<void*>(handle_object_dealloc<WirlRequestHandle, abandon_handle>)},
    {Py_tp_methods, request_handle_methods},
    {0, nullptr},
};

PyType_Spec request_handle_type_definition = {
    "wirl._RequestHandle", sizeof(RequestHandleObject), 0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, request_handle_slots};

// ---- Client ----

enum class RequestKind { unary, streaming };

PyObject* client_request(PyObject* self_object, PyObject* args, PyObject* kwargs,
                         RequestKind kind) {
  ClientObject* self = as_client(self_object);
  static const char* keywords[] = {"path", "request", nullptr};
  PyObject *path, *request;
  // The order of checks decides which error a bad call sees: argument parsing first, then exact
  // types (None passes for both), then the client handle.
  if (!PyArg_ParseTupleAndKeywords(args, kwargs,
                                   kind == RequestKind::unary ? "OO:unary" : "OO:streaming",
                                   const_cast<char**>(keywords), &path, &request) ||
      !check_argument(path, &PyUnicode_Type, "path", true) ||
      !check_argument(request, &PyBytes_Type, "request", true) ||
      !require_handle(self->ptr, kNoClient)) {
    return nullptr;
  }
  // A None path passed the type check, so it gets the AttributeError that calling None.encode()
  // would raise.
  if (path == Py_None) {
    PyErr_Format(PyExc_AttributeError, "'NoneType' object has no attribute '%.30s'", "encode");
    return nullptr;
  }
  PyRef path_bytes(PyUnicode_AsUTF8String(path));
  // path_bytes keeps the encoded path alive until return. require_bytes turns a None request into
  // a TypeError here.
  if (!path_bytes || !require_bytes(request)) return nullptr;
  WirlBuffer path_buffer{reinterpret_cast<const uint8_t*>(PyBytes_AS_STRING(path_bytes.get())),
                         static_cast<uint64_t>(PyBytes_GET_SIZE(path_bytes.get()))};
  WirlBuffer request_buffer{reinterpret_cast<const uint8_t*>(PyBytes_AS_STRING(request)),
                            static_cast<uint64_t>(PyBytes_GET_SIZE(request))};

  // Allocated before the request, so the library can write the native handle straight into its ptr
  // field.
  PyTypeObject* handle_type = types().request_handle;
  PyRef handle(handle_type->tp_alloc(handle_type, 0));
  if (!handle) return nullptr;
  // Future or WirlQueue is looked up in the module namespace at each call, so rebinding that
  // module name changes the context type.
  PyRef factory(load_global(kind == RequestKind::unary ? names().Future : names().WirlQueue));
  if (!factory) return nullptr;
  PyRef context(PyObject_CallNoArgs(factory.get()));
  if (!context) return nullptr;

  // The library holds this reference until the request's terminal callback,
  // which drops it; from here on the request owns it whatever happens.
  Py_INCREF(context.get());
  // Both are read while the lock is still held, because the library call below runs without it.
  WirlClient* client = self->ptr;
  WirlRequestHandle** handle_slot = &as_handle(handle.get())->ptr;
  if (kind == RequestKind::unary) {
    WirlUnaryCallbacks callbacks = unary_callbacks(context.get());
    Py_BEGIN_ALLOW_THREADS
    wirl_client_request_unary(client, &path_buffer, &request_buffer, &callbacks, handle_slot);
    Py_END_ALLOW_THREADS
  } else {
    WirlStreamCallbacks callbacks = stream_callbacks(context.get());
    Py_BEGIN_ALLOW_THREADS
    wirl_client_request_server_stream(client, &path_buffer, &request_buffer, &callbacks,
                                      handle_slot);
    Py_END_ALLOW_THREADS
  }

  // With assertions on, a request that yielded no handle raises AssertionError; the library's
  // context reference stays with the request.
  if (assertions_enabled() && *handle_slot == nullptr) {
    PyErr_SetNone(PyExc_AssertionError);
    return nullptr;
  }
  // Storing the handle object on the context as `_handle` lets the done-callback find and abandon
  // it.
  if (PyObject_SetAttr(context.get(), names()._handle, handle.get()) < 0) return nullptr;
  if (kind == RequestKind::unary) {
    PyRef cleanup(load_global(names().cleanup_future_handle));
    if (!cleanup) return nullptr;
    // Only futures get this cleanup. A WirlQueue keeps its handle object until the queue is
    // collected, and dealloc then abandons it.
    PyRef added(PyObject_CallMethodOneArg(context.get(), names().add_done_callback, cleanup.get()));
    if (!added) return nullptr;
  }
  // The caller receives the context's own reference; the library keeps the extra one added above.
  return context.release();
}

PyObject* client_unary(PyObject* self, PyObject* args, PyObject* kwargs) {
  return client_request(self, args, kwargs, RequestKind::unary);
}

PyObject* client_streaming(PyObject* self, PyObject* args, PyObject* kwargs) {
  return client_request(self, args, kwargs, RequestKind::streaming);
}

PyObject* client_consume_raw_ptr(PyObject* self, PyObject*) {
  return consume_handle<WirlClient>(self, kNoClient);
}

PyObject* client_set_invalidation_handler(PyObject* self, PyObject* args, PyObject* kwargs) {
  PyObject* handler = single_argument("set_invalidation_handler", "handler_fn", args, kwargs);
  if (handler == nullptr || !require_handle(as_client(self)->ptr, kNoClient)) return nullptr;
  // binding_for adds the library's reference to handler, and the library gives it back through
  // decref_with_gil.
  WirlHandlerBinding binding = binding_for(handler);
  binding.callback.invalidation = invalidation_handler;
  wirl_client_register_invalidation_handler(as_client(self)->ptr, &binding);
  Py_RETURN_NONE;
}

void free_client(ClientObject* self) {
  // After consume_raw_ptr() ptr is null, so a handle that was handed out is not freed here.
  if (WirlClient* client = std::exchange(self->ptr, nullptr)) wirl_client_free(client);
}

PyMethodDef client_methods[] = {
    {"consume_raw_ptr", client_consume_raw_ptr, METH_NOARGS,
     "Returns a pointer to the underlying wirl client and consumes it.\n\n"
     "It is an error to use the client object after calling this method."},
    {"unary", as_method(client_unary), METH_VARARGS | METH_KEYWORDS,
     "Starts a unary request on path; returns a concurrent.futures.Future of the answer."},
    {"streaming", as_method(client_streaming), METH_VARARGS | METH_KEYWORDS,
     "Starts a server-streaming request on path; returns the WirlQueue it fills."},
    {"set_invalidation_handler", as_method(client_set_invalidation_handler),
     METH_VARARGS | METH_KEYWORDS,
     "Registers handler_fn, called with no arguments whenever the client is invalidated."},
    WIRL_REFUSED_PICKLING_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot client_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(empty_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(handle_object_dealloc<WirlClient, free_client>)},
    {Py_tp_methods, client_methods},
    {0, nullptr},
};

PyType_Spec client_type_definition = {"wirl.Client", sizeof(ClientObject), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, client_slots};

// ---- _cleanup_future_handle ----

PyObject* cleanup_future_handle(PyObject*, PyObject* args, PyObject* kwargs) {
  PyObject* future = single_argument("_cleanup_future_handle", "future", args, kwargs);
  if (future == nullptr) return nullptr;
  // Under -O the done() check is skipped entirely.
  if (assertions_enabled()) {
    PyRef done(PyObject_CallMethodNoArgs(future, names().done));
    if (!done) return nullptr;
    int is_done = PyObject_IsTrue(done.get());
    if (is_done < 0) return nullptr;
    if (!is_done) {
      PyErr_SetNone(PyExc_AssertionError);
      return nullptr;
    }
  }
  // Any error while looking the handle up means there is none.
  PyRef handle(PyObject_GetAttr(future, names()._handle));
  // A future without `_handle` has nothing to give back, so the lookup's error is dropped.
  if (!handle) {
    PyErr_Clear();
    Py_RETURN_NONE;
  }
  // abandon() clears the handle's pointer, so a second cleanup of the same future does nothing.
  PyRef abandoned(PyObject_CallMethodNoArgs(handle.get(), names().abandon));
  if (!abandoned) return nullptr;
  Py_RETURN_NONE;
}

PyMethodDef cleanup_future_handle_def = {
    "_cleanup_future_handle", as_method(cleanup_future_handle), METH_VARARGS | METH_KEYWORDS,
    "Done-callback of every unary future: gives its request handle back."};

}  // namespace

// PyType_FromModuleAndSpec ties each new type to this module.
PyObject* make_client_type(PyObject* module) {
  return PyType_FromModuleAndSpec(module, &client_type_definition, nullptr);
}

PyObject* make_request_handle_type(PyObject* module) {
  return PyType_FromModuleAndSpec(module, &request_handle_type_definition, nullptr);
}

PyObject* make_cleanup_future_handle(PyObject* module) {
  return make_module_function(module, &cleanup_future_handle_def);
}

}  // namespace wirl
