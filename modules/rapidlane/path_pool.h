#pragma once

// The allocation and release slots of the path types: path objects live in
// the process-wide slab pool rather than in the interpreter's allocator.

#include "path_object.h"

namespace rapidlane {

// Creates the pool; false when there is no memory for it.
bool create_path_pool();

// Returns a new object of `type` with one reference, holding a reference to
// its type, or nullptr with MemoryError set.
PyObject* slab_pool_alloc(PyTypeObject* type, Py_ssize_t item_count);

// Gives the object's slot back and drops its reference to its type.
void slab_pool_free(void* object);

}  // namespace rapidlane
