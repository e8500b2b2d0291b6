#pragma once

// The interpreter lock for callbacks that an outside library makes on its
// own threads, shared by the C API modules that hand such libraries
// callbacks and objects.
//
// PyGILState_Ensure on a thread without a thread state makes one and
// PyGILState_Release destroys it again, which costs far more than the lock
// hand-off itself. So the first callback on a library thread makes a thread
// state that the thread keeps for its life and that is destroyed when the
// thread ends; every later callback only takes and gives back the lock.
// Threads that the interpreter made keep their own state and are not touched.
//
// When the interpreter finalises, a thread that waits for the lock is ended
// on the spot; ended inside a destructor, it would take the process with it.
// So callbacks are stopped (they then skip their work) once the last exit
// hook has run, whenever it was registered, and those under way are waited
// for, before the interpreter starts to finalise.
//
// Each module links its own copy; each copy guards the callbacks of its
// module and registers its own exit hook.

#include <Python.h>

namespace vantile::modules {

// Called once while the module body runs: remembers the interpreter and
// registers the exit hook after whose run, and every other's, callbacks
// stop. -1 with an exception set.
int prepare_callbacks(PyObject* module);

class CallbackGil {
 public:
  CallbackGil();
  ~CallbackGil();
  CallbackGil(const CallbackGil&) = delete;
  CallbackGil& operator=(const CallbackGil&) = delete;

  // False once the interpreter is exiting: then the lock was not taken and
  // the callback must touch nothing of the interpreter (what it holds is left
  // to the process's exit).
  bool held() const { return held_; }

 private:
  bool held_;
  PyGILState_STATE state_{};
};

// The release function handed to an outside library with every interpreter
// object it keeps: drops the one reference the library held. Any thread,
// lock held or not.
extern "C" void decref_with_gil(void* context);

}  // namespace vantile::modules
