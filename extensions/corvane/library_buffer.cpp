#include "library_buffer.h"

#include <limits>

namespace corvane {

LibraryBuffer::~LibraryBuffer() {
  if (data == nullptr && !always_) return;
  // An exception may be pending (the copy failed); it waits on this thread.
  Py_BEGIN_ALLOW_THREADS
  free_(data, length, capacity);
  Py_END_ALLOW_THREADS
}

PyObject* LibraryBuffer::to_bytes() const {
  if (data == nullptr || length == 0) return PyBytes_FromStringAndSize(nullptr, 0);
  if (length > static_cast<std::uint64_t>(std::numeric_limits<Py_ssize_t>::max())) {
    return PyErr_NoMemory();
  }
  return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data),
                                   static_cast<Py_ssize_t>(length));
}

}  // namespace corvane
