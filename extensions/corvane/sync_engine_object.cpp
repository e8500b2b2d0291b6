#include "sync_engine_object.h"

#include <cstdint>
#include <utility>

#include "arguments.h"
#include "library_buffer.h"
#include "modules/common/callback_gil.h"
#include "modules/common/class_methods.h"
#include "modules/common/py_ref.h"
#include "module_state.h"
#include "vantile_core/engine.h"

namespace corvane {
namespace {

using vantile::modules::as_method;
using vantile::modules::PyRef;

struct SyncEngineObject {
  PyObject_HEAD
  // Set as soon as the object is allocated, which happens only once the
  // library made the engine; cleared only by the destructor.
  VantileSyncEngine* ptr;
};

SyncEngineObject* as_engine(PyObject* self) { return reinterpret_cast<SyncEngineObject*>(self); }

struct CreateArguments {
  PyRef buf;                   // exactly bytes
  std::uint64_t context = 0;   // borrowed by the library
  std::uint64_t server = 0;    // handed over with the call, or 0
};

// Steps that may fail, all before the account's reference is taken.
bool read_create_arguments(PyObject* create_args, PyObject* culmo_context, PyObject* wirl_server,
                           CreateArguments& out) {
  out.buf = PyRef(serialize_exactly_bytes(create_args));
  if (!out.buf) return false;
  if (!call_for_u64(culmo_context, names().raw_ptr, &out.context)) return false;
  int wanted = PyObject_IsTrue(wirl_server);
  if (wanted < 0) return false;
  // From here on the server object no longer owns its handle, whatever
  // happens next.
  return !wanted || call_for_u64(wirl_server, names().consume_raw_ptr, &out.server);
}

PyObject* engine_new(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
  const char* keywords[] = {"create_args", "account", "culmo_context", "wirl_server", nullptr};
  PyObject *create_args, *account, *culmo_context, *wirl_server;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OOOO:CorvaneSyncEngine",
                                   const_cast<char**>(keywords), &create_args, &account,
                                   &culmo_context, &wirl_server)) {
    return nullptr;
  }
  CreateArguments arguments;
  if (!read_create_arguments(create_args, culmo_context, wirl_server, arguments)) return nullptr;

  // The library owns this reference from the call on, failure included, and
  // gives it back through decref_with_gil; the module never drops it.
  Py_INCREF(account);
  const char* error_text = nullptr;
  std::uint64_t error_length = 0;
  const auto* buf = reinterpret_cast<const std::uint8_t*>(PyBytes_AS_STRING(arguments.buf.get()));
  const auto length = static_cast<std::uint64_t>(PyBytes_GET_SIZE(arguments.buf.get()));
  VantileSyncEngine* engine;
  Py_BEGIN_ALLOW_THREADS
  engine = sync_engine_create(buf, length, &error_text, &error_length, account,
                              vantile::modules::decref_with_gil,
                              reinterpret_cast<void*>(arguments.context),
                              reinterpret_cast<void*>(arguments.server));
  Py_END_ALLOW_THREADS
  if (engine == nullptr) {
    // The text stays the library's.
    PyRef text(PyUnicode_DecodeUTF8(error_length == 0 ? "" : error_text,
                                    static_cast<Py_ssize_t>(error_length), "strict"));
    if (!text) return nullptr;
    return raise_sync_engine_error(text.get());
  }
  // Only now is there an object: one without an engine would reach Python
  // code (a subclass's __del__, the collector's list of objects) and take
  // the library a null handle.
  PyObject* self = type->tp_alloc(type, 0);
  if (self == nullptr) {
    // The engine gives back the account and the server, taking the lock.
    Py_BEGIN_ALLOW_THREADS
    cffi_transport_destroy(engine);
    Py_END_ALLOW_THREADS
    return nullptr;
  }
  as_engine(self)->ptr = engine;
  return self;
}

void engine_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  if (VantileSyncEngine* engine = std::exchange(as_engine(self)->ptr, nullptr)) {
    // The engine's thread gives back the account and the server meanwhile,
    // and those take the lock.
    Py_BEGIN_ALLOW_THREADS
    cffi_transport_destroy(engine);
    Py_END_ALLOW_THREADS
  }
  type->tp_free(self);
  Py_DECREF(type);
}

PyObject* engine_send_event(PyObject* self, PyObject* args, PyObject* kwargs) {
  const char* keywords[] = {"buf", nullptr};
  PyObject* buf;
  if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:send_event", const_cast<char**>(keywords),
                                   &buf)) {
    return nullptr;
  }
  VantileSyncEngine* engine = as_engine(self)->ptr;
  if (!check_engine(engine)) return nullptr;
  HeldBytes bytes;
  if (!bytes.hold(buf, "buf")) return nullptr;
  std::int32_t status;
  Py_BEGIN_ALLOW_THREADS
  status = cffi_transport_send_event(engine, bytes.data(), bytes.size());
  Py_END_ALLOW_THREADS
  if (check_status(status) < 0) return nullptr;
  Py_RETURN_NONE;
}

PyObject* engine_receive_event(PyObject* self, PyObject*) {
  VantileSyncEngine* engine = as_engine(self)->ptr;
  if (!check_engine(engine)) return nullptr;
  LibraryBuffer event(cffi_transport_destroy_event, false);
  std::int32_t status;
  {
    std::uint8_t* data = nullptr;
    std::uint64_t length = 0;
    std::uint64_t capacity = 0;
    Py_BEGIN_ALLOW_THREADS
    status = cffi_transport_receive_event(engine, &data, &length, &capacity);
    Py_END_ALLOW_THREADS
    // The library's own success decides whether the out-values are ours;
    // after any other status they are neither read nor given back, whatever
    // the status rule below makes of that status.
    if (status == VANTILE_CORE_ESUCCESS) {
      event.data = data;
      event.length = length;
      event.capacity = capacity;
    }
  }
  PyRef status_object(PyLong_FromLong(status));
  if (!status_object) return nullptr;
  PyRef success_value(load_global(names().ESUCCESS));
  if (!success_value) return nullptr;
  int success = PyObject_RichCompareBool(status_object.get(), success_value.get(), Py_EQ);
  if (success < 0) return nullptr;
  if (!success) {
    check_status(status);
    return nullptr;
  }
  if (event.data == nullptr) {
    PyRef text(PyUnicode_FromString("No events remain!"));
    return text ? raise_sync_engine_error(text.get()) : nullptr;
  }
  return event.to_bytes();
}

PyObject* engine_receive_event_queue_len(PyObject* self, PyObject*) {
  // The one call made with the lock held: the library answers at once.
  return PyLong_FromUnsignedLongLong(cffi_transport_receive_event_queue_len(as_engine(self)->ptr));
}

PyObject* engine_stop(PyObject* self, PyObject*) {
  VantileSyncEngine* engine = as_engine(self)->ptr;
  Py_BEGIN_ALLOW_THREADS
  cffi_transport_stop(engine);
  Py_END_ALLOW_THREADS
  Py_RETURN_NONE;
}

PyObject* refuse_pickling(PyObject*, PyObject*) {
  PyErr_SetString(PyExc_TypeError, "no default __reduce__ due to non-trivial __cinit__");
  return nullptr;
}

PyMethodDef engine_methods[] = {
    {"send_event", as_method(engine_send_event), METH_VARARGS | METH_KEYWORDS,
     "Sends a serialized proto message into Corvane"},
    {"receive_event", engine_receive_event, METH_NOARGS,
     "Get a proto message from the corvane extension"},
    {"receive_event_queue_len", engine_receive_event_queue_len, METH_NOARGS, nullptr},
    {"stop", engine_stop, METH_NOARGS, "Pipe stop message through to corvane"},
    {"__reduce__", refuse_pickling, METH_NOARGS, nullptr},
    {"__setstate__", refuse_pickling, METH_O, nullptr},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot engine_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(engine_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(engine_dealloc)},
    {0, nullptr},
};

PyType_Spec engine_type_definition = {
    "corvane_python.CorvaneSyncEngine",
    sizeof(SyncEngineObject),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE,
    engine_slots,
};

}  // namespace

PyObject* make_sync_engine_type(PyObject* module) {
  return PyType_FromModuleAndSpec(module, &engine_type_definition, nullptr);
}

int add_sync_engine_methods(PyObject* type) {
  return vantile::modules::add_class_methods(type, engine_methods);
}

}  // namespace corvane
