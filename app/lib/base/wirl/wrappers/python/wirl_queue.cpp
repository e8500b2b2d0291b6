/*
 * Builds WirlQueue at run time as a Python subclass of queue.SimpleQueue made with type(), then
 * attaches the C methods below. Producers call notify, notify_err, notify_done, notify_cancel or
 * connection_reset, which put either an item or a sentinel string held as a class attribute; the
 * consumer calls get(), which blocks in SimpleQueue.get and turns each sentinel into None or a
 * raised exception. The instance attributes client_stopped and server_err are written before their
 * sentinel is put. make_wirl_queue fills the three globals the methods rely on, so it must run
 * before any instance is used.
 */
#include "wirl_queue.h"

#include "arguments.h"
#include "class_methods.h"
#include "module_state.h"
#include "py_ref.h"

// Every attribute (put, the sentinels, client_stopped, server_err) is looked
// up on the instance at each use, so a subclass may replace any of them.

namespace wirl {
namespace {

constexpr char kDoc[] = "Unbounded queue of messages between a wirl client and a wirl server.";

// Holds its own reference; queue_init needs it for the two-argument super().
PyObject* g_wirl_queue = nullptr;         // the class, for super()
PyObject* g_simple_queue_get = nullptr;   // SimpleQueue.get
PyObject* g_block_keyword = nullptr;      // ("block",)

int put(PyObject* self, PyObject* item) {
  PyObject* args[] = {self, item};
  // Looks put up on the instance: self plus one argument, a count of 2.
  PyRef result(PyObject_VectorcallMethod(names().put, args, 2, nullptr));
  return result ? 0 : -1;
}

int put_sentinel(PyObject* self, PyObject* sentinel_name) {
  PyRef sentinel(PyObject_GetAttr(self, sentinel_name));
  return sentinel ? put(self, sentinel.get()) : -1;
}

// The truth of `item == self.<sentinel_name>`: 1, 0, or -1 with an exception.
int is_sentinel(PyObject* item, PyObject* self, PyObject* sentinel_name) {
  PyRef sentinel(PyObject_GetAttr(self, sentinel_name));
  if (!sentinel) return -1;
  // Equality, not identity: an ordinary item equal to a sentinel string, such as
  // "wirl_server_done", is taken as that sentinel.
  PyRef equal(PyObject_RichCompare(item, sentinel.get(), Py_EQ));
  return equal ? PyObject_IsTrue(equal.get()) : -1;
}

PyObject* queue_init(PyObject* self, PyObject*) {
  // Both attributes exist before the base initialiser runs, so get() and stop() can read and write
  // them on any instance.
  if (PyObject_SetAttr(self, names().client_stopped, Py_None) < 0 ||
      PyObject_SetAttr(self, names().server_err, Py_None) < 0) {
    return nullptr;
  }
  // super(WirlQueue, self).__init__(), built by hand with the cached class.
  PyRef super(PyObject_CallFunctionObjArgs(reinterpret_cast<PyObject*>(&PySuper_Type),
                                           g_wirl_queue, self, nullptr));
  if (!super) return nullptr;
  PyRef base_init(PyObject_GetAttrString(super.get(), "__init__"));
  if (!base_init) return nullptr;
  return PyObject_CallNoArgs(base_init.get());
}

PyObject* queue_get(PyObject* self, PyObject*) {
  PyObject* args[] = {self, Py_True};
  // Calls SimpleQueue.get unbound, so an overridden get is not re-entered; one positional argument
  // (self), with Py_True as the value of the "block" keyword named in g_block_keyword.
  PyRef item(PyObject_Vectorcall(g_simple_queue_get, args, 1, g_block_keyword));
  if (!item) return nullptr;
  const Names& n = names();

  // Stop is checked first and also through the flag, so once stop() has run every get returns
  // None, even for real items queued before it.
  int stopped = is_sentinel(item.get(), self, n.WIRL_CLIENT_STOPPED);
  if (stopped == 0) {
    PyRef flag(PyObject_GetAttr(self, n.client_stopped));
    stopped = flag ? PyObject_IsTrue(flag.get()) : -1;
  }
  // 1 gives None, -1 passes the exception on.
  if (stopped != 0) return stopped < 0 ? nullptr : Py_NewRef(Py_None);

  int hit = is_sentinel(item.get(), self, n.WIRL_SERVER_ERR);
  if (hit != 0) {
    if (hit < 0) return nullptr;
    // server_err was set before the sentinel was put, so it holds the error given to notify_err;
    // if reading it fails, that error stands instead.
    PyRef error(PyObject_GetAttr(self, n.server_err));
    if (error) raise_object(error.get());
    return nullptr;
  }
  hit = is_sentinel(item.get(), self, n.WIRL_SERVER_DONE);
  if (hit != 0) return hit < 0 ? nullptr : Py_NewRef(Py_None);

  // Each sentinel's exception class is named, not held, and is read from module globals at each
  // hit.
  struct {
    PyObject* sentinel;
    PyObject* exception;
  } const raising[] = {
      {n.WIRL_SERVER_CANCEL, n.TransportCancel},
      {n.WIRL_CONNECTION_RESET, n.ConnectionReset},
  };
  for (const auto& entry : raising) {
    hit = is_sentinel(item.get(), self, entry.sentinel);
    if (hit < 0) return nullptr;
    if (hit == 0) continue;
    PyRef type(load_global(entry.exception));
    if (!type) return nullptr;
    // Raised as a new instance with no arguments.
    PyRef exception(PyObject_CallNoArgs(type.get()));
    if (exception) raise_object(exception.get());
    return nullptr;
  }
  // Not a sentinel: the item is returned with the reference SimpleQueue.get gave.
  return item.release();
}

PyObject* queue_notify(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
  // Accepts the item positionally or as the keyword "item".
  PyObject* item = single_argument("notify", "item", args, nargs, kwnames);
  if (item == nullptr || put(self, item) < 0) return nullptr;
  Py_RETURN_NONE;
}

// The attribute is set before the sentinel goes in, so a consumer that takes
// the sentinel sees it.
PyObject* queue_notify_err(PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                           PyObject* kwnames) {
  PyObject* error = single_argument("notify_err", "err", args, nargs, kwnames);
  if (error == nullptr || PyObject_SetAttr(self, names().server_err, error) < 0 ||
      put_sentinel(self, names().WIRL_SERVER_ERR) < 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

// notify_done(), notify_cancel() and connection_reset(): put one sentinel.
template <PyObject* Names::*sentinel>
PyObject* queue_put_sentinel(PyObject* self, PyObject*) {
  // The pointer to member picks which Names field names the sentinel.
  if (put_sentinel(self, names().*sentinel) < 0) return nullptr;
  Py_RETURN_NONE;
}

PyObject* queue_stop(PyObject* self, PyObject*) {
  // The flag makes every later get return None whatever the queue holds; the sentinel wakes a
  // consumer already blocked in get.
  if (PyObject_SetAttr(self, names().client_stopped, Py_True) < 0 ||
      put_sentinel(self, names().WIRL_CLIENT_STOPPED) < 0) {
    return nullptr;
  }
  Py_RETURN_NONE;
}

PyMethodDef queue_methods[] = {
    {"__init__", queue_init, METH_NOARGS, nullptr},
    {"get", queue_get, METH_NOARGS,
     "Waits for the next item and returns it. Returns None once the server is done or the "
     "consumer stopped; raises the server's error, TransportCancel or ConnectionReset when the "
     "stream ends that way."},
    {"notify", as_method(queue_notify), METH_FASTCALL | METH_KEYWORDS,
     "The server signals a new item."},
    {"notify_err", as_method(queue_notify_err), METH_FASTCALL | METH_KEYWORDS,
     "The server signals an error while producing items."},
    {"notify_done", queue_put_sentinel<&Names::WIRL_SERVER_DONE>, METH_NOARGS,
     "The server is done sending items."},
    {"notify_cancel", queue_put_sentinel<&Names::WIRL_SERVER_CANCEL>, METH_NOARGS,
     "The server signals that the connection was cancelled or dropped."},
    {"stop", queue_stop, METH_NOARGS,
     "The consumer stops processing items: every later get() returns None.\n\n"
     "The producer may go on sending items, which queue up without bound, so this is meant for "
     "a client that exits after the stop."},
    {"connection_reset", queue_put_sentinel<&Names::WIRL_CONNECTION_RESET>, METH_NOARGS,
     "The file-provider client reports that the underlying connection was reset.\n\n"
     "Every streaming request must be issued again, since the old streams are abandoned."},
    {nullptr, nullptr, 0, nullptr},
};

}  // namespace

PyObject* make_wirl_queue(PyObject* simple_queue) {
  // The sentinel strings become class attributes, so an instance or subclass can shadow them.
  PyRef namespace_(Py_BuildValue(
      "{s:s, s:s, s:s, s:s, s:s, s:s, s:s, s:s}", "__module__", "wirl", "__qualname__",
      "WirlQueue", "__doc__", kDoc, "WIRL_CLIENT_STOPPED", "wirl_client_stopped",
      "WIRL_SERVER_ERR", "wirl_server_err", "WIRL_SERVER_DONE", "wirl_server_done",
      "WIRL_SERVER_CANCEL", "wirl_server_cancel", "WIRL_CONNECTION_RESET",
      "wirl_connection_reset"));
  if (!namespace_) return nullptr;
  // type("WirlQueue", (SimpleQueue,), namespace).
  PyRef type(PyObject_CallFunction(reinterpret_cast<PyObject*>(&PyType_Type), "s(O)O",
                                   "WirlQueue", simple_queue, namespace_.get()));
  if (!type || add_class_methods(type.get(), queue_methods) < 0) return nullptr;
  PyRef base_get(PyObject_GetAttrString(simple_queue, "get"));
  PyRef block_keyword(Py_BuildValue("(O)", names().block));
  if (!base_get || !block_keyword) return nullptr;
  // Py_XSETREF releases anything an earlier call cached.
  Py_XSETREF(g_simple_queue_get, base_get.release());
  Py_XSETREF(g_block_keyword, block_keyword.release());
  Py_XSETREF(g_wirl_queue, Py_NewRef(type.get()));
  return type.release();
}

}  // namespace wirl
