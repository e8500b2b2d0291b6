#pragma once

// Raw per-thread storage and thread-exit cleanups that stay usable while a
// thread ends. On Windows the compiler's thread_local storage of an ending
// thread is released before its cleanups run, so the per-thread state that
// must be readable during teardown lives in the system's own slots instead.

namespace vantile::platform {

// One per-thread pointer, null in every thread until set there.
class ThreadStorageKey {
 public:
  ThreadStorageKey() noexcept;
  ThreadStorageKey(const ThreadStorageKey&) = delete;
  ThreadStorageKey& operator=(const ThreadStorageKey&) = delete;

  void* get() const noexcept;
  void set(void* value) const noexcept;

 private:
  unsigned long index_;
};

// Runs cleanup(argument) when the calling thread ends; cleanups registered
// later run first. A cleanup may register further cleanups; they run too.
void run_at_thread_exit(void (*cleanup)(void*), void* argument);

}  // namespace vantile::platform
