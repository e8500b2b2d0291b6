// Starting processes, as the caller or with a user's token.

#include "handle_table.h"
#include "resource_tracker.h"
#include "tokens.h"
#include "wide_text.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

namespace {

// The rights given to the process handle that creation returns.
constexpr DWORD kProcessAllAccess = 0x1FFFFF;

// The program a command line starts: its first token, quoted or not.
std::wstring program_of(std::wstring_view command_line) {
  // "C:\a b\x.exe" -v gives C:\a b\x.exe. A missing closing quote passes npos as the count, which
  // takes the rest of the line.
  if (!command_line.empty() && command_line.front() == L'"') {
    const auto end = command_line.find(L'"', 1);
    // The length is end - 1 because the content starts after the opening quote: for "ab", end is 3
    // and the result is the 2 characters ab.
    return std::wstring(command_line.substr(1, end == std::wstring_view::npos ? end : end - 1));
  }
  // x.exe -v gives x.exe. With no space or tab, find_first_of returns npos and the whole line is
  // taken.
  return std::wstring(command_line.substr(0, command_line.find_first_of(L" \t")));
}

// Bundles the arguments of both entry points. user_sid and session come from the caller or from
// the token, and api names the call in the record and fault lookup.
struct NewProcess {
  const wchar_t* api;
  std::wstring user_sid;
  DWORD session;
  LPCWSTR application_name;
  LPWSTR command_line;
  BOOL inherit_handles;
  DWORD creation_flags;
  LPVOID environment;
  LPCWSTR current_directory;
  LPSTARTUPINFOW startup_info;
  LPPROCESS_INFORMATION process_information;
};

BOOL create_process(const NewProcess& request) {
  if (!request.command_line || !request.startup_info || !request.process_information ||
      request.startup_info->cb != sizeof(STARTUPINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::wstring environment = L"caller's";
  if (request.environment) {
    // Blocks from CreateEnvironmentBlock are Unicode: without the flag the
    // system would read them as ANSI text.
    if (!resource_tracker().contains(request.environment, ResourceKind::environment_block) ||
        !(request.creation_flags & CREATE_UNICODE_ENVIRONMENT)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // The block's tracked description carries its user SID, and the caller's variables when
    // inherit was set.
    environment = resource_tracker().description(request.environment);
  }
  std::wstring text = std::wstring(request.api) + L" user=" + request.user_sid + L" session=" +
                      std::to_wstring(request.session) + L" flags=" + hex_text(request.creation_flags) +
                      L" environment=" + environment;
  if (request.application_name) text += L" application=" + std::wstring(request.application_name);
  if (request.inherit_handles) text += L" inherit_handles";
  if (request.current_directory) text += L" directory=" + std::wstring(request.current_directory);
  text += L" command_line=" + std::wstring(request.command_line);
  // Any call that passes the argument checks is recorded, including those that then fail through a
  // fault or an unknown program.
  record_request(std::move(text));
  if (win32_call_fails(request.api)) return FALSE;

  std::lock_guard lock(world_mutex());
  World& w = world();
  const std::wstring program =
      request.application_name ? request.application_name : program_of(request.command_line);
  if (!w.programs.contains(program)) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // The world lock is still held, so the new id and the process list are updated together.
  const DWORD pid = w.take_process_id();
  // The new process gets the requested session and user, with empty and zero trailing fields.
  w.processes.push_back({pid, request.session, program, request.user_sid, L"", 0});
  PROCESS_INFORMATION& info = *request.process_information;
  // Both handles go into the table, so the caller must close each one with CloseHandle or it shows
  // as open.
  info.hProcess = handle_table().insert(std::make_shared<ProcessObject>(pid, kProcessAllAccess));
  info.hThread = handle_table().insert(std::make_shared<ThreadObject>(pid + 1, pid));
  info.dwProcessId = pid;
  // The thread id is always pid + 1: process 1000 gets thread 1001.
  info.dwThreadId = pid + 1;
  return TRUE;
}

}  // namespace

extern "C" {

BOOL CreateProcessW(LPCWSTR application_name, LPWSTR command_line, LPSECURITY_ATTRIBUTES,
                    LPSECURITY_ATTRIBUTES, BOOL inherit_handles, DWORD creation_flags,
                    LPVOID environment, LPCWSTR current_directory, LPSTARTUPINFOW startup_info,
                    LPPROCESS_INFORMATION process_information) {
  // The caller is copied under the lock. The lock is released before create_process, which takes
  // the world lock itself.
  Caller caller;
  {
    std::lock_guard lock(world_mutex());
    caller = world().caller;
  }
  return create_process({L"CreateProcessW", caller.user_sid, caller.session, application_name,
                         command_line, inherit_handles, creation_flags, environment,
                         current_directory, startup_info, process_information});
}

BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR application_name, LPWSTR command_line,
                          LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL inherit_handles,
                          DWORD creation_flags, LPVOID environment, LPCWSTR current_directory,
                          STARTUPINFOW* startup_info, PROCESS_INFORMATION* process_information) {
  // The token needs all three rights. Without them FALSE is returned and no error code is set
  // here.
  auto user = token_for_use(token, TOKEN_QUERY | TOKEN_DUPLICATE | TOKEN_ASSIGN_PRIMARY);
  if (!user) return FALSE;
  // Only a primary token can start a process, so impersonation tokens are refused.
  if (user->type != TokenPrimary) {
    SetLastError(ERROR_BAD_TOKEN_TYPE);
    return FALSE;
  }
  return create_process({L"CreateProcessAsUserW", user->user_sid, user->session,
                         application_name, command_line, inherit_handles, creation_flags,
                         environment, current_directory, startup_info, process_information});
}

}  // extern "C"
