#include "modules/common/callback_gil.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include "modules/common/class_methods.h"
#include "modules/common/py_ref.h"

namespace vantile::modules {
namespace {

PyInterpreterState* g_interpreter = nullptr;

// Library threads inside (or about to enter) the interpreter. Once the
// interpreter starts to exit, a thread that asks for the lock is ended on the
// spot, even inside a destructor, which would end the process; so the exit
// hook below closes the door and waits for those inside to leave.
std::atomic<int> g_inside{0};
std::atomic<bool> g_exiting{false};
// Never destroyed: a library thread may still leave after the process began
// to run its static destructors.
std::mutex& g_left_mutex = *new std::mutex;
std::condition_variable& g_left = *new std::condition_variable;

constexpr auto kExitWait = std::chrono::seconds(2);

void leave_interpreter() {
  if (g_inside.fetch_sub(1) == 1 && g_exiting.load()) {
    std::lock_guard lock(g_left_mutex);
    g_left.notify_all();
  }
}

// True when the caller may take the lock; then it must leave_interpreter().
bool enter_interpreter() {
  g_inside.fetch_add(1);
  if (g_exiting.load() || _Py_IsFinalizing()) {
    leave_interpreter();
    return false;
  }
  return true;
}

// The thread state this thread made for callbacks, destroyed when the thread
// ends (C++ runs thread_local destructors as the thread exits).
class KeptThreadState {
 public:
  ~KeptThreadState() {
    // Once the interpreter exits it frees every thread state itself.
    if (state_ == nullptr || !enter_interpreter()) return;
    PyEval_RestoreThread(state_);
    PyThreadState_Clear(state_);
    PyThreadState_DeleteCurrent();
    leave_interpreter();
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

// Closes the door to callbacks and waits for those inside to leave. Runs with
// the lock held, on the thread that exits the interpreter.
void stop_callbacks(PyObject*) {
  g_exiting.store(true);
  Py_BEGIN_ALLOW_THREADS
  {
    std::unique_lock lock(g_left_mutex);
    // Bounded: a callback stuck in the client's code must not hang the exit.
    g_left.wait_for(lock, kExitWait, [] { return g_inside.load() == 0; });
  }
  Py_END_ALLOW_THREADS
}

// The exit hook that atexit calls does nothing: atexit calls hooks
// last-registered-first, so hooks registered before this module was
// imported would run after it, with callbacks stopped already. The hook's
// argument stops them instead when it dies: once atexit has called every
// hook it lets go of what they hold, and the interpreter starts to finalise
// only after that. Clearing atexit's hooks earlier only stops callbacks
// earlier; a module imported while atexit calls its hooks is covered too,
// since atexit lets go of hooks registered meanwhile in the same sweep.
PyObject* keep_until_exit(PyObject*, PyObject*) { Py_RETURN_NONE; }

PyMethodDef keep_until_exit_def = {"_keep_until_exit", keep_until_exit, METH_O, nullptr};

}  // namespace

int prepare_callbacks(PyObject* module) {
  g_interpreter = PyInterpreterState_Get();
  PyRef atexit(PyImport_ImportModule("atexit"));
  if (!atexit) return -1;
  PyRef hook(make_module_function(module, &keep_until_exit_def));
  if (!hook) return -1;
  // Only atexit holds it.
  PyRef stopper(PyCapsule_New(&g_exiting, "vantile.modules.callback_stopper", stop_callbacks));
  if (!stopper) return -1;
  PyRef registered(
      PyObject_CallMethod(atexit.get(), "register", "OO", hook.get(), stopper.get()));
  return registered ? 0 : -1;
}

CallbackGil::CallbackGil() : held_(enter_interpreter()) {
  if (!held_) return;
  t_kept_state.ensure();
  state_ = PyGILState_Ensure();
}

CallbackGil::~CallbackGil() {
  if (!held_) return;
  PyGILState_Release(state_);
  leave_interpreter();
}

extern "C" void decref_with_gil(void* context) {
  CallbackGil gil;
  if (gil.held()) Py_DECREF(static_cast<PyObject*>(context));
}

}  // namespace vantile::modules
