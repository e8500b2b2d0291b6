#pragma once

// A buffer the core library handed out, given back through its free function
// with the interpreter lock released when the owner goes, on every path
// (copying it may fail; it still goes back).

#include <Python.h>

#include <cstdint>

namespace corvane {

using FreeLibraryBuffer = void (*)(std::uint8_t* data, std::uint64_t length,
                                   std::uint64_t capacity);

class LibraryBuffer {
 public:
  // `always_free`: give it back even when the library left it null.
  LibraryBuffer(FreeLibraryBuffer free, bool always_free) : free_(free), always_(always_free) {}
  ~LibraryBuffer();  // needs the interpreter lock held
  LibraryBuffer(const LibraryBuffer&) = delete;
  LibraryBuffer& operator=(const LibraryBuffer&) = delete;

  // A new bytes object with a copy of the contents (empty when null), or
  // null with an exception set.
  PyObject* to_bytes() const;

  std::uint8_t* data = nullptr;
  std::uint64_t length = 0;
  std::uint64_t capacity = 0;

 private:
  FreeLibraryBuffer free_;
  bool always_;
};

}  // namespace corvane
