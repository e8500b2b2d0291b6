#include "server.h"

#include <utility>

#include "arguments.h"
#include "callback_gil.h"
#include "class_methods.h"
#include "client.h"
#include "module_state.h"
#include "modules/common/unraisable.h"
#include "py_ref.h"

namespace wirl {
namespace {

constexpr char kNoServer[] = "No underlying wirl server!";

ServerObject* as_server(PyObject* self) { return as_handle_object<WirlServer>(self); }
UnaryCompletionObject* as_completion(PyObject* self) {
  return as_handle_object<WirlUnaryHandle>(self);
}

// ---- _UnaryCompletion ----

// The `result` argument of success() and fail(): bytes, or None at the type
// test. Borrowed, or null with an exception set.
PyObject* completion_argument(const char* method, PyObject* args, PyObject* kwargs) {
  PyObject* result = single_argument(method, "result", args, kwargs);
  if (result == nullptr || !check_argument(result, &PyBytes_Type, "result", true)) return nullptr;
  return result;
}

PyObject* completion_success(PyObject* self, PyObject* args, PyObject* kwargs) {
  PyObject* result = completion_argument("success", args, kwargs);
  if (result == nullptr) return nullptr;
  if (as_completion(self)->ptr == nullptr) Py_RETURN_NONE;  // already answered
  if (!require_bytes(result)) return nullptr;
  WirlUnaryHandle* handle = std::exchange(as_completion(self)->ptr, nullptr);
  WirlBuffer buffer{reinterpret_cast<const uint8_t*>(PyBytes_AS_STRING(result)),
                    static_cast<uint64_t>(PyBytes_GET_SIZE(result))};
  wirl_server_unary_handle_success(handle, &buffer);
  Py_RETURN_NONE;
}

// WIRL_ERROR_DOMAIN.encode("utf-8"), read from the module at each call.
PyObject* error_domain() {
  PyRef domain(load_global(names().WIRL_ERROR_DOMAIN));
  if (!domain) return nullptr;
  PyRef encoded(PyObject_CallMethodOneArg(domain.get(), names().encode, names().utf_8));
  if (!encoded || !require_bytes(encoded.get())) return nullptr;
  return encoded.release();
}

PyObject* completion_fail(PyObject* self, PyObject* args, PyObject* kwargs) {
  PyObject* desc = completion_argument("fail", args, kwargs);
  if (desc == nullptr) return nullptr;
  if (as_completion(self)->ptr == nullptr) Py_RETURN_NONE;
  PyRef domain(error_domain());
  if (!domain) return nullptr;
  PyRef code_object(load_global(names().WIRL_ERROR_CODE_UNKNOWN));
  if (!code_object) return nullptr;
  long long code = PyLong_AsLongLong(code_object.get());
  if (code == -1 && PyErr_Occurred()) return nullptr;
  if (!require_bytes(desc)) return nullptr;
  WirlErrorInfo error{PyBytes_AS_STRING(domain.get()), PyBytes_GET_SIZE(domain.get()), code,
                      PyBytes_AS_STRING(desc), PyBytes_GET_SIZE(desc)};
  WirlUnaryHandle* handle = std::exchange(as_completion(self)->ptr, nullptr);
  wirl_server_unary_handle_fail(handle, &error);
  Py_RETURN_NONE;
}

void abandon_call(UnaryCompletionObject* self) {
  if (WirlUnaryHandle* handle = std::exchange(self->ptr, nullptr)) {
    wirl_server_unary_handle_abandon(handle);
  }
}

PyMethodDef completion_methods[] = {
    {"success", as_method(completion_success), METH_VARARGS | METH_KEYWORDS,
     "Answers the call with the bytes result. Does nothing once the call is answered."},
    {"fail", as_method(completion_fail), METH_VARARGS | METH_KEYWORDS,
     "Answers the call with an error whose description is the bytes result. Does nothing once "
     "the call is answered."},
    WIRL_REFUSED_PICKLING_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot completion_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(empty_new)},
    {Py_tp_dealloc,
     reinterpret_cast<void*>(handle_object_dealloc<WirlUnaryHandle, abandon_call>)},
    {Py_tp_methods, completion_methods},
    {0, nullptr},
};

PyType_Spec completion_type_definition = {"wirl._UnaryCompletion", sizeof(UnaryCompletionObject), 0,
                               Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, completion_slots};

// ---- the handler path ----

// completion.fail(repr(error).encode("utf-8")): a new reference, or null.
PyObject* fail_with_repr(PyObject* completion, PyObject* error) {
  PyRef text(PyObject_Repr(error));
  if (!text) return nullptr;
  PyRef encoded(PyUnicode_AsUTF8String(text.get()));
  if (!encoded) return nullptr;
  return PyObject_CallMethodOneArg(completion, names().fail, encoded.get());
}

// Answers the call with the pending exception when it derives from Exception
// (and clears it). Returns what fail() returned; null when fail() raised, or
// when the pending exception is no Exception (it stays pending then).
PyObject* fail_with_pending_exception(PyObject* completion) {
  if (!PyErr_ExceptionMatches(PyExc_Exception)) return nullptr;
  PyObject *type, *value, *traceback;
  PyErr_Fetch(&type, &value, &traceback);
  PyErr_NormalizeException(&type, &value, &traceback);
  if (traceback != nullptr) PyException_SetTraceback(value, traceback);
  PyRef owned_type(type), owned_value(value), owned_traceback(traceback);
  return fail_with_repr(completion, value);
}

// The future's done-callback: answers the call from the finished future. A
// cancelled future answers nothing; the call is given back as abandoned when
// the completion goes.
PyObject* complete_future(PyObject* completion, PyObject* future) {
  PyRef cancelled(PyObject_CallMethodNoArgs(future, names().cancelled));
  if (!cancelled) return nullptr;
  int is_cancelled = PyObject_IsTrue(cancelled.get());
  if (is_cancelled < 0) return nullptr;
  if (is_cancelled) Py_RETURN_NONE;

  PyRef answered;
  if (PyRef result{PyObject_CallMethodNoArgs(future, names().result)}) {
    answered = PyRef(PyObject_CallMethodOneArg(completion, names().success, result.get()));
  }
  if (!answered) {
    answered = PyRef(fail_with_pending_exception(completion));
    if (!answered) return nullptr;
  }
  Py_RETURN_NONE;
}

PyMethodDef complete_future_def = {"complete_future", complete_future, METH_O, nullptr};

// Calls the interpreter handler with the call's path and request, and attaches
// complete_future to the future it returns. A new reference, or null with an
// exception set.
PyObject* call_handler(PyObject* handler, PyObject* completion, const WirlBuffer* path,
                       const WirlBuffer* request) {
  PyRef path_text(path->len == 0
                      ? PyUnicode_FromStringAndSize("", 0)
                      : PyUnicode_DecodeUTF8(reinterpret_cast<const char*>(path->data),
                                             static_cast<Py_ssize_t>(path->len), "strict"));
  if (!path_text) return nullptr;
  PyRef request_bytes(PyBytes_FromStringAndSize(reinterpret_cast<const char*>(request->data),
                                                static_cast<Py_ssize_t>(request->len)));
  if (!request_bytes) return nullptr;
  PyRef future(
      PyObject_CallFunctionObjArgs(handler, path_text.get(), request_bytes.get(), nullptr));
  if (!future) return nullptr;
  PyRef callback(PyCFunction_NewEx(&complete_future_def, completion, nullptr));
  if (!callback) return nullptr;
  return PyObject_CallMethodOneArg(future.get(), names().add_done_callback, callback.get());
}

constexpr char kHandlerName[] = "wirl._unary_handler";

extern "C" void unary_handler(void* context, const WirlBuffer* path, const WirlBuffer* request,
                              WirlUnaryHandle* unary_handle) {
  CallbackGil gil;
  if (!gil.held()) {
    wirl_server_unary_handle_abandon(unary_handle);  // the interpreter is exiting
    return;
  }
  PyTypeObject* completion_type = types().unary_completion;
  PyRef completion(completion_type->tp_alloc(completion_type, 0));
  if (!completion) {
    // Nothing can answer the call: give it back, so the client hears of it.
    wirl_server_unary_handle_abandon(unary_handle);
    vantile::modules::write_unraisable(kHandlerName);
    return;
  }
  as_completion(completion.get())->ptr = unary_handle;
  PyRef handler = PyRef::borrow(static_cast<PyObject*>(context));

  PyRef attached(call_handler(handler.get(), completion.get(), path, request));
  if (!attached) {
    PyRef failed(fail_with_pending_exception(completion.get()));
    if (!failed) vantile::modules::write_unraisable(kHandlerName);
  }
}

// ---- Server ----

PyObject* server_consume_raw_ptr(PyObject* self, PyObject*) {
  return consume_handle<WirlServer>(self, kNoServer);
}

PyObject* server_register_unary(PyObject* self, PyObject* args, PyObject* kwargs) {
  PyObject* handler = single_argument("register_unary", "handler_fn", args, kwargs);
  if (handler == nullptr || !require_handle(as_server(self)->ptr, kNoServer)) return nullptr;
  WirlHandlerBinding binding = binding_for(handler);
  binding.callback.unary = unary_handler;
  wirl_server_register_unary_handler(as_server(self)->ptr, &binding);
  Py_RETURN_NONE;
}

PyObject* server_serve(PyObject* self, PyObject*) {
  if (!require_handle(as_server(self)->ptr, kNoServer)) return nullptr;
  wirl_server_serve(as_server(self)->ptr);
  Py_RETURN_NONE;
}

// The handle leaves the object before the lock is let go, so two closes
// never free one handle; freeing waits for handler calls in progress, which
// need the lock.
void close_server(ServerObject* self) {
  if (WirlServer* server = std::exchange(self->ptr, nullptr)) {
    Py_BEGIN_ALLOW_THREADS
    wirl_server_free(server);
    Py_END_ALLOW_THREADS
  }
}

PyObject* server_close(PyObject* self, PyObject*) {
  close_server(as_server(self));
  Py_RETURN_NONE;
}

PyMethodDef server_methods[] = {
    {"consume_raw_ptr", server_consume_raw_ptr, METH_NOARGS,
     "Returns a pointer to the underlying wirl server and consumes it.\n\n"
     "It is an error to use the server object after calling this method."},
    {"register_unary", as_method(server_register_unary), METH_VARARGS | METH_KEYWORDS,
     "Registers handler_fn(path, request) for every incoming unary call; it returns a "
     "concurrent.futures.Future of the answer's bytes."},
    {"serve", server_serve, METH_NOARGS, "Starts serving incoming calls."},
    {"close", server_close, METH_NOARGS,
     "Frees the server. Does nothing on a server that was closed or consumed."},
    WIRL_REFUSED_PICKLING_METHODS,
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot server_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(empty_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(handle_object_dealloc<WirlServer, close_server>)},
    {Py_tp_methods, server_methods},
    {0, nullptr},
};

PyType_Spec server_type_definition = {"wirl.Server", sizeof(ServerObject), 0,
                           Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE, server_slots};

// ---- dfc_transport_pair ----

PyObject* dfc_transport_pair(PyObject*, PyObject*) {
  // Both objects first: the library frees the channel with the second of its
  // two ends, so a channel made before a failed allocation would have no end
  // to free it.
  PyTypeObject* client_type = types().client;
  PyRef client(client_type->tp_alloc(client_type, 0));
  if (!client) return nullptr;
  PyTypeObject* server_type = types().server;
  PyRef server(server_type->tp_alloc(server_type, 0));
  if (!server) return nullptr;

  DfcWirlChannel* channel = dfc_wirl_channel_new();
  as_handle_object<WirlClient>(client.get())->ptr =
      wirl_client_new(wirl_transport_type_dfc(), channel, 0);
  as_server(server.get())->ptr = wirl_server_new(wirl_transport_type_dfc(), channel, 0);
  return PyTuple_Pack(2, client.get(), server.get());
}

PyMethodDef dfc_transport_pair_def = {
    "dfc_transport_pair", dfc_transport_pair, METH_NOARGS,
    "Returns a connected in-process (client, server) pair."};

}  // namespace

PyObject* make_server_type(PyObject* module) {
  return PyType_FromModuleAndSpec(module, &server_type_definition, nullptr);
}

PyObject* make_unary_completion_type(PyObject* module) {
  return PyType_FromModuleAndSpec(module, &completion_type_definition, nullptr);
}

PyObject* make_dfc_transport_pair(PyObject* module) {
  return make_module_function(module, &dfc_transport_pair_def);
}

}  // namespace wirl
