// Logon sessions (wtsapi32).

#include <memory>

#include "resource_tracker.h"
#include "world.h"
#include "wtsapi32.h"

using namespace windows_standin;

namespace {

// Session 0 is always Services, the console session is Console, and any other id gets its number,
// e.g. session 3 becomes RDP-Tcp#3. Session 0 wins even when it is the console.
std::wstring station_name(DWORD session, DWORD console) {
  if (session == 0) return L"Services";
  if (session == console) return L"Console";
  return L"RDP-Tcp#" + std::to_wstring(session);
}

// Owns both the array handed to the caller and the name strings its entries point to, so one
// delete frees both.
struct SessionList {
  std::unique_ptr<WTS_SESSION_INFOW[]> infos;
  std::vector<std::wstring> names;
};

}  // namespace

extern "C" {

BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version,
                           PWTS_SESSION_INFOW* session_info, DWORD* count) {
  if (win32_call_fails(L"WTSEnumerateSessionsW")) return FALSE;
  if (server != WTS_CURRENT_SERVER_HANDLE || reserved != 0 || version != 1 || !session_info ||
      !count) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(world_mutex());
  const auto& sessions = world().sessions;
  auto* list = new SessionList;
  list->infos.reset(new WTS_SESSION_INFOW[sessions.size() + 1]);
  for (const SessionRecord& session : sessions)
    list->names.push_back(station_name(session.id, world().console_session));
  for (std::size_t i = 0; i < sessions.size(); ++i)
    list->infos[i] = {sessions[i].id, list->names[i].data(),
                      static_cast<WTS_CONNECTSTATE_CLASS>(sessions[i].state)};
  // The array's address is the key, so WTSFreeMemory on the returned pointer deletes the whole
  // SessionList.
  resource_tracker().add(list->infos.get(), ResourceKind::wts_memory, L"session list",
                         [list] { delete list; });
  *session_info = list->infos.get();
  *count = static_cast<DWORD>(sessions.size());
  return TRUE;
}

BOOL WTSQuerySessionInformationW(HANDLE server, DWORD session_id, WTS_INFO_CLASS info_class,
                                 LPWSTR* buffer, DWORD* bytes_returned) {
  if (win32_call_fails(L"WTSQuerySessionInformationW")) return FALSE;
  if (server != WTS_CURRENT_SERVER_HANDLE || info_class != WTSConnectState || !buffer ||
      !bytes_returned) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(world_mutex());
  for (const SessionRecord& session : world().sessions) {
    if (session.id != session_id) continue;
    // The state goes back as a heap INT cast to the string pointer type, freed through
    // WTSFreeMemory like other session memory.
    auto* state = new INT(session.state);
    resource_tracker().add(state, ResourceKind::wts_memory, L"session state",
                           [state] { delete state; });
    *buffer = reinterpret_cast<LPWSTR>(state);
    *bytes_returned = sizeof(INT);
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// Unknown pointers and memory of another kind are ignored, since release then returns false and
// runs no callback.
void WTSFreeMemory(void* memory) { resource_tracker().release(memory, ResourceKind::wts_memory); }

DWORD WTSGetActiveConsoleSessionId() {
  std::lock_guard lock(world_mutex());
  return world().console_session;
}

}  // extern "C"
