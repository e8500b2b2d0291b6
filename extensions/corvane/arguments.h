#pragma once

// The module's rules for arguments, statuses and errors nobody can be told
// about.

#include <Python.h>

#include <cstdint>

namespace corvane {

// message.SerializeToString(), which must be exactly a bytes object (a
// subclass is refused too): TypeError "expected bytes, <type> found"
// otherwise. New reference, or null with an exception set.
PyObject* serialize_exactly_bytes(PyObject* message);

// object.method() as an unsigned 64-bit value (a pointer or handle):
// OverflowError "can't convert negative value to size_t" for a negative int.
// False with an exception set.
bool call_for_u64(PyObject* object, PyObject* method, std::uint64_t* value);

// The bytes of a bytes or bytearray argument (subclasses included), held
// still for the library: the buffer export keeps another thread from resizing
// a bytearray while the interpreter lock is released. Needs the lock to be
// made and destroyed.
class HeldBytes {
 public:
  HeldBytes() = default;
  ~HeldBytes();
  HeldBytes(const HeldBytes&) = delete;
  HeldBytes& operator=(const HeldBytes&) = delete;

  // False with TypeError naming `argument` for any other type.
  bool hold(PyObject* value, const char* argument);
  const std::uint8_t* data() const { return static_cast<const std::uint8_t*>(view_.buf); }
  std::uint64_t size() const { return static_cast<std::uint64_t>(view_.len); }

 private:
  Py_buffer view_{};
  bool held_ = false;
};

// The status rule: a status equal to the module's ESUCCESS (as it stands now)
// is success; equal to EENGINESTOPPED raises SyncEngineStoppedError(); any
// other raises SyncEngineError(status). -1 with an exception set, 0 on
// success.
int check_status(std::int32_t status);

// Raises SyncEngineError(argument) as the module namespace holds it now.
// Always returns null.
PyObject* raise_sync_engine_error(PyObject* argument);

// `raise cls()`, with `cls` read from the module at the call.
void raise_no_argument(PyObject* name);

// Refuses a null engine handle with a bare AssertionError, unless the
// interpreter runs with assertions off.
bool check_engine(const void* engine);

}  // namespace corvane
