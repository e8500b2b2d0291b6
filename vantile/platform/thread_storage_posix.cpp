/*
 * Implements per-thread keys with pthread keys, and thread-exit cleanups with a thread_local owner
 * whose destructor runs the registered list as the thread ends.
 */
#include <pthread.h>

#include "vantile/platform/detail/thread_exit_list.h"
#include "vantile/platform/thread_storage.h"

namespace vantile::platform {

ThreadStorageKey::ThreadStorageKey() noexcept {
  pthread_key_t key{};
  ::pthread_key_create(&key, nullptr);
  index_ = key;
}

void* ThreadStorageKey::get() const noexcept {
  return ::pthread_getspecific(static_cast<pthread_key_t>(index_));
}

void ThreadStorageKey::set(void* value) const noexcept {
  ::pthread_setspecific(static_cast<pthread_key_t>(index_), value);
}

namespace {

// glibc runs thread_local destructors while the thread's storage is intact.
struct ExitListOwner {
  detail::ThreadExitList list;
  ~ExitListOwner() { list.run_all(); }
};

}  // namespace

void run_at_thread_exit(void (*cleanup)(void*), void* argument) {
  // Constructed at the first registration in each thread; its destructor then runs that thread's
  // list at exit.
  thread_local ExitListOwner owner;
  owner.list.add(cleanup, argument);
}

}  // namespace vantile::platform
