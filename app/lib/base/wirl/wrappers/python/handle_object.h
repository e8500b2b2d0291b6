#pragma once

// What the four extension types share: an object that owns one native handle
// of the transport library (`ptr`, null when it has none).

#include <Python.h>

#include <cstdint>

#include "arguments.h"

namespace wirl {

template <class Handle>
struct HandleObject {
  PyObject_HEAD
  Handle* ptr;
};

template <class Handle>
HandleObject<Handle>* as_handle_object(PyObject* self) {
  return reinterpret_cast<HandleObject<Handle>*>(self);
}

// Constructors ignore their arguments and give an object without a handle.
inline PyObject* empty_new(PyTypeObject* type, PyObject*, PyObject*) {
  return type->tp_alloc(type, 0);
}

// tp_dealloc: `give_back` releases the handle if there is one.
template <class Handle, void (*give_back)(HandleObject<Handle>*)>
void handle_object_dealloc(PyObject* self) {
  PyTypeObject* type = Py_TYPE(self);
  give_back(as_handle_object<Handle>(self));
  type->tp_free(self);
  Py_DECREF(type);
}

// consume_raw_ptr(): hands the handle out as an integer and forgets it.
// Returns a new reference, or null with an exception set and the handle still
// the object's: the object lets go of it only once the integer exists, since
// nobody else could free a handle that was never handed out.
template <class Handle>
PyObject* consume_handle(PyObject* self, const char* no_handle_message) {
  auto* object = as_handle_object<Handle>(self);
  if (!require_handle(object->ptr, no_handle_message)) return nullptr;
  PyObject* handed_out = PyLong_FromUnsignedLongLong(reinterpret_cast<uintptr_t>(object->ptr));
  if (handed_out == nullptr) return nullptr;
  object->ptr = nullptr;
  return handed_out;
}

}  // namespace wirl
