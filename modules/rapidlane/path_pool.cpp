#include "path_pool.h"

#include <cstring>
#include <new>

#include "slab_pool.h"
#include "traced_block_source.h"

namespace rapidlane {
namespace {

SlabPool* pool = nullptr;  // lives as long as the process

}  // namespace

bool create_path_pool() {
  if (!pool) {
    pool = new (std::nothrow)
        SlabPool(kPathSlotSize, system_page_size(), traced_block_source());
  }
  return pool != nullptr;
}

PyObject* slab_pool_alloc(PyTypeObject* type, Py_ssize_t /*item_count*/) {
  void* slot = pool->take_slot();
  if (!slot) return PyErr_NoMemory();
  std::memset(slot, 0, sizeof(RapidLaneObject));
  PyObject* object = PyObject_Init(static_cast<PyObject*>(slot), type);
  // PyObject_Init counts a reference to heap types only; every path object
  // holds one to its type.
  if (!(type->tp_flags & Py_TPFLAGS_HEAPTYPE)) Py_INCREF(type);
  return object;
}

void slab_pool_free(void* object) {
  Py_DECREF(Py_TYPE(static_cast<PyObject*>(object)));
  pool->give_back_slot(object);
}

}  // namespace rapidlane
