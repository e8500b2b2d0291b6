#include "callback_gil.h"

namespace wirl {
namespace {

PyInterpreterState* g_interpreter = nullptr;

bool interpreter_gone() { return _Py_IsFinalizing() || !Py_IsInitialized(); }

// The thread state this thread made for callbacks, destroyed when the thread
// ends (C++ runs thread_local destructors as the thread exits).
class KeptThreadState {
 public:
  ~KeptThreadState() {
    // During or after shutdown the interpreter has freed every thread state
    // itself, and taking the lock would end this thread on the spot.
    if (state_ == nullptr || interpreter_gone()) return;
    PyEval_RestoreThread(state_);
    PyThreadState_Clear(state_);
    PyThreadState_DeleteCurrent();
  }

  void ensure() {
    if (state_ != nullptr || PyGILState_GetThisThreadState() != nullptr) return;
    // Registered as this thread's state for PyGILState_Ensure, with a use
    // count of one that PyGILState_Release never takes back.
    state_ = PyThreadState_New(g_interpreter);
  }

 private:
  PyThreadState* state_ = nullptr;
};

thread_local KeptThreadState t_kept_state;

}  // namespace

void remember_interpreter(PyInterpreterState* interpreter) { g_interpreter = interpreter; }

CallbackGil::CallbackGil() : held_(!interpreter_gone()) {
  if (!held_) return;
  t_kept_state.ensure();
  state_ = PyGILState_Ensure();
}

CallbackGil::~CallbackGil() {
  if (held_) PyGILState_Release(state_);
}

extern "C" void decref_with_gil(void* context) {
  CallbackGil gil;
  if (gil.held()) Py_DECREF(static_cast<PyObject*>(context));
}

WirlHandlerBinding binding_for(PyObject* context) {
  WirlHandlerBinding binding{};
  binding.context = Py_NewRef(context);
  binding.release = decref_with_gil;
  return binding;
}

}  // namespace wirl
