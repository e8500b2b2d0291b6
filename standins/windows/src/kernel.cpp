// Kernel objects and the thread's last error.

#include <chrono>

#include "handle_table.h"
#include "resource_tracker.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

namespace {
// Kept per thread, so one thread's failure never overwrites another thread's code.
thread_local DWORD last_error = ERROR_SUCCESS;

bool is_pseudo_handle(HANDLE handle) {
  return handle == current_process_pseudo_handle() ||
         handle == current_process_token_pseudo_handle();
}
}  // namespace

extern "C" {

DWORD GetLastError() { return last_error; }

void SetLastError(DWORD code) { last_error = code; }

BOOL CloseHandle(HANDLE handle) {
  // Closing a pseudo-handle always succeeds and leaves the table untouched.
  if (is_pseudo_handle(handle)) return TRUE;
  auto object = handle_table().find(handle);
  // Registry keys are closed with RegCloseKey, searches with FindClose.
  if (!object || object->kind == ObjectKind::key || object->kind == ObjectKind::search ||
      !handle_table().erase(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES, BOOL manual_reset, BOOL initial_state, LPCWSTR name) {
  if (win32_call_fails(L"CreateEventW")) return nullptr;
  if (name) {  // named events are not part of this machine
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Any nonzero BOOL counts as true.
  return handle_table().insert(std::make_shared<EventObject>(manual_reset != FALSE, initial_state != FALSE));
}

BOOL SetEvent(HANDLE handle) {
  auto event = handle_table().find_as<EventObject>(handle, ObjectKind::event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  {
    std::lock_guard lock(event->mutex);
    event->signaled = true;
  }
  // The waiters are woken after the event's mutex is released.
  event->changed.notify_all();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  // The shared_ptr keeps the event alive even if its handle is closed during the wait.
  auto event = handle_table().find_as<EventObject>(handle, ObjectKind::event);
  if (!event) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  std::unique_lock lock(event->mutex);
  auto signaled = [&] { return event->signaled; };
  if (milliseconds == INFINITE) {
    event->changed.wait(lock, signaled);
  } else if (!event->changed.wait_for(lock, std::chrono::milliseconds(milliseconds), signaled)) {
    return WAIT_TIMEOUT;
  }
  // An auto-reset event is consumed by the waiter that sees it. A manual-reset event stays
  // signaled for every waiter.
  if (!event->manual_reset) event->signaled = false;
  return WAIT_OBJECT_0;
}

HANDLE GetCurrentProcess() { return current_process_pseudo_handle(); }

DWORD GetCurrentProcessId() {
  std::lock_guard lock(world_mutex());
  return world().caller.pid;
}

HANDLE OpenProcess(DWORD desired_access, BOOL, DWORD process_id) {
  if (win32_call_fails(L"OpenProcess")) return nullptr;
  std::lock_guard lock(world_mutex());
  // Process id 0 is refused before the lookup. The world lock is held because find_process reads
  // world state.
  const ProcessRecord* process = process_id == 0 ? nullptr : find_process(process_id);
  if (!process) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (process->flags & kDenyOpen) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  // desired_access is stored as given. Rights are checked later, for example by can_query.
  return handle_table().insert(std::make_shared<ProcessObject>(process_id, desired_access));
}

// There is no configured failure for this call; only an unknown process or a null out-pointer
// fails.
BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id) {
  std::lock_guard lock(world_mutex());
  const ProcessRecord* process = find_process(process_id);
  if (!process || !session_id) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *session_id = process->session;
  return TRUE;
}

HLOCAL LocalFree(HLOCAL memory) {
  if (!memory) return nullptr;
  // On failure the memory pointer itself is returned, and on success null is returned. A null
  // argument is accepted and returns null.
  if (!resource_tracker().release(memory, ResourceKind::local_memory)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return memory;
  }
  return nullptr;
}

}  // extern "C"
