#pragma once

// WirlQueue: the unbounded queue that a streaming request fills, a subclass
// of queue.SimpleQueue with the stream's sentinels.

#include <Python.h>

namespace wirl {

// Makes the class from `simple_queue` (the interpreter's queue.SimpleQueue).
// New reference, or null with an exception set.
PyObject* make_wirl_queue(PyObject* simple_queue);

}  // namespace wirl
