// Access tokens of processes (advapi32).

#include <cstring>

#include "handle_table.h"
#include "sids.h"
#include "tokens.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

namespace {

// Makes a new token on each call from the caller's current SID and session, read under the world
// lock; the token holds TOKEN_QUERY only.
std::shared_ptr<TokenObject> caller_token() {
  std::lock_guard lock(world_mutex());
  const Caller& caller = world().caller;
  return std::make_shared<TokenObject>(caller.user_sid, caller.session, TokenPrimary,
                                       TOKEN_QUERY);
}

}  // namespace

namespace windows_standin {

std::shared_ptr<TokenObject> token_for_use(HANDLE handle, DWORD needed_access) {
  if (handle == current_process_token_pseudo_handle()) {
    // Any bit beyond TOKEN_QUERY, such as TOKEN_DUPLICATE, is denied for the pseudo-handle.
    if (needed_access & ~TOKEN_QUERY) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    return caller_token();
  }
  auto token = handle_table().find_as<TokenObject>(handle, ObjectKind::token);
  if (!token) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // All needed bits must have been granted at open: a token opened with TOKEN_QUERY alone fails a
  // TOKEN_DUPLICATE check.
  if ((token->access & needed_access) != needed_access) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  return token;
}

}  // namespace windows_standin

extern "C" {

HANDLE GetCurrentProcessToken() { return current_process_token_pseudo_handle(); }

BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE token) {
  if (win32_call_fails(L"OpenProcessToken")) return FALSE;
  DWORD pid;
  if (process == current_process_pseudo_handle()) {
    pid = GetCurrentProcessId();
  } else {
    auto object = handle_table().find_as<ProcessObject>(process, ObjectKind::process);
    if (!object) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    if (!object->can_query()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return FALSE;
    }
    pid = object->pid;
  }
  // find_process reads the process list without locking, so this lock covers both the lookup and
  // the copy of the record's SID and session.
  std::lock_guard lock(world_mutex());
  const ProcessRecord* record = find_process(pid);
  // An unknown pid and a process flagged kDenyToken both report access denied, not an invalid
  // handle.
  if (!record || (record->flags & kDenyToken)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *token = handle_table().insert(
      std::make_shared<TokenObject>(record->user_sid, record->session, TokenPrimary, desired_access));
  return TRUE;
}

BOOL GetTokenInformation(HANDLE handle, TOKEN_INFORMATION_CLASS information_class,
                         LPVOID information, DWORD length, PDWORD return_length) {
  if (win32_call_fails(L"GetTokenInformation")) return FALSE;
  auto token = token_for_use(handle, TOKEN_QUERY);
  if (!token) return FALSE;
  if (information_class != TokenUser || !return_length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<BYTE> sid = sid_bytes(token->user_sid);
  // The buffer holds a TOKEN_USER with the SID bytes right after it, so a SID of n bytes needs
  // sizeof(TOKEN_USER) + n; the size is reported before the buffer check so a caller with too
  // small a buffer, or none, can allocate and call again.
  const DWORD needed = static_cast<DWORD>(sizeof(TOKEN_USER) + sid.size());
  *return_length = needed;
  if (length < needed || !information) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* user = static_cast<TOKEN_USER*>(information);
  // User.Sid points into the caller's own buffer just past the structure, so it stays valid as
  // long as that buffer does.
  BYTE* sid_copy = static_cast<BYTE*>(information) + sizeof(TOKEN_USER);
  std::memcpy(sid_copy, sid.data(), sid.size());
  user->User.Sid = sid_copy;
  user->User.Attributes = 0;
  return TRUE;
}

BOOL DuplicateTokenEx(HANDLE existing_token, DWORD desired_access, LPSECURITY_ATTRIBUTES,
                      SECURITY_IMPERSONATION_LEVEL, TOKEN_TYPE token_type, PHANDLE new_token) {
  if (win32_call_fails(L"DuplicateTokenEx")) return FALSE;
  // The pseudo-handle is refused here, before token_for_use is asked about it.
  if (existing_token == current_process_token_pseudo_handle()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The copy keeps the source's user and session but takes the requested type and access.
  auto token = token_for_use(existing_token, TOKEN_DUPLICATE);
  if (!token) return FALSE;
  *new_token = handle_table().insert(
      std::make_shared<TokenObject>(token->user_sid, token->session, token_type, desired_access));
  return TRUE;
}

}  // extern "C"
