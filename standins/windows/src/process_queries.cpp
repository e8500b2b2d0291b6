// The process list, image names and package identities (psapi, appmodel).

#include <algorithm>
#include <cwchar>

#include "appmodel.h"
#include "handle_table.h"
#include "psapi.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

extern "C" {

// Copies the ids from the world's process list in list order, up to the number of whole DWORDs
// that fit in size bytes, and does so under the world lock. A buffer that is too small is cut
// short with no error: 10 bytes with 5 processes gives 2 ids and *bytes_returned of 8.
BOOL K32EnumProcesses(DWORD* process_ids, DWORD size, DWORD* bytes_returned) {
  // When win32_call_fails reports this call as failing, it returns FALSE before the lock is taken
  // or any output is written.
  if (win32_call_fails(L"K32EnumProcesses")) return FALSE;
  std::lock_guard lock(world_mutex());
  const auto& processes = world().processes;
  const std::size_t count = std::min<std::size_t>(size / sizeof(DWORD), processes.size());
  for (std::size_t i = 0; i < count; ++i) process_ids[i] = processes[i].pid;
  *bytes_returned = static_cast<DWORD>(count * sizeof(DWORD));
  return TRUE;
}

// size is counted in characters and must include the terminator. For example, a 20-character path
// needs size 21 or more, and the call then returns 20.
DWORD K32GetProcessImageFileNameW(HANDLE handle, LPWSTR image_file_name, DWORD size) {
  auto object = handle_table().find_as<ProcessObject>(handle, ObjectKind::process);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::lock_guard lock(world_mutex());
  const ProcessRecord* process = find_process(object->pid);
  // ERROR_ACCESS_DENIED covers three cases: a handle without query rights, a process that is no
  // longer in the list, and a process flagged kNoImageName.
  if (!object->can_query() || !process || (process->flags & kNoImageName)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  if (process->image_path.size() + 1 > size) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::wmemcpy(image_file_name, process->image_path.c_str(), process->image_path.size() + 1);
  return static_cast<DWORD>(process->image_path.size());
}

// Reports its status as the return value and does not call SetLastError. *length counts characters
// including the terminator, so a 30-character name needs 31.
LONG GetPackageFullName(HANDLE handle, UINT32* length, PWSTR full_name) {
  auto object = handle_table().find_as<ProcessObject>(handle, ObjectKind::process);
  if (!object || !length) return ERROR_INVALID_PARAMETER;
  // The fault check runs after the argument checks, so bad arguments still return
  // ERROR_INVALID_PARAMETER first.
  if (auto status = win32_status_fault(L"GetPackageFullName")) return static_cast<LONG>(*status);
  std::lock_guard lock(world_mutex());
  const ProcessRecord* process = find_process(object->pid);
  if (!object->can_query() || !process) return ERROR_ACCESS_DENIED;
  if (process->package_full_name.empty()) return APPMODEL_ERROR_NO_PACKAGE;
  const auto needed = static_cast<UINT32>(process->package_full_name.size() + 1);
  // A null buffer acts as a size query, and *length is set to the required count.
  if (*length < needed || !full_name) {
    *length = needed;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  std::wmemcpy(full_name, process->package_full_name.c_str(), needed);
  *length = needed;
  return ERROR_SUCCESS;
}

}  // extern "C"
