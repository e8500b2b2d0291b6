#include <windows.h>

#include "vantile/platform/detail/thread_exit_list.h"
#include "vantile/platform/thread_storage.h"

namespace vantile::platform {

ThreadStorageKey::ThreadStorageKey() noexcept : index_(::TlsAlloc()) {}

void* ThreadStorageKey::get() const noexcept { return ::TlsGetValue(index_); }

void ThreadStorageKey::set(void* value) const noexcept { ::TlsSetValue(index_, value); }

namespace {

// The list lives in a TLS slot; a fiber-local slot with a callback only
// triggers the run at thread exit (the system calls it as the thread ends).
struct ExitListSlots {
  ThreadStorageKey list;
  DWORD trigger = FLS_OUT_OF_INDEXES;
};


ExitListSlots& exit_list_slots();

void WINAPI run_exit_list(void* value) {
  auto* list = static_cast<detail::ThreadExitList*>(value);
  // Cleanups that register while these run are appended and run too.
  list->run_all();
  exit_list_slots().list.set(nullptr);
  delete list;
}

ExitListSlots& exit_list_slots() {
  static ExitListSlots* const slots = [] {
    auto* created = new ExitListSlots();
    created->trigger = ::FlsAlloc(&run_exit_list);
    return created;
  }();
  return *slots;
}

}  // namespace

void run_at_thread_exit(void (*cleanup)(void*), void* argument) {
  ExitListSlots& slots = exit_list_slots();
  auto* list = static_cast<detail::ThreadExitList*>(slots.list.get());
  if (list == nullptr) {
    list = new detail::ThreadExitList();
    slots.list.set(list);
    ::FlsSetValue(slots.trigger, list);
  }
  list->add(cleanup, argument);
}

}  // namespace vantile::platform
