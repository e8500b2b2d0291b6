/*
 * Declares the part of kernel32 the modules use, with Win32 names and signatures. It holds the
 * wait results, the process access rights and the creation and message-format flags, plus the
 * STARTUPINFOW and PROCESS_INFORMATION layouts. The functions are C-linkage entry points exported
 * through STANDIN_API, so C callers and ctypes find them under their plain names. All types come
 * from win_types.h.
 */
#pragma once

// Kernel objects, the thread's last error, processes and their creation, and
// system message texts: the part of kernel32 that the modules call.

#include "windows_standin/api.h"
#include "windows_standin/win_types.h"

// WaitForSingleObject returns one of these. WAIT_FAILED has the same bits as INFINITE.
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Access rights are single bits, so a caller ORs them together into OpenProcess's desired_access.
inline constexpr DWORD PROCESS_DUP_HANDLE = 0x0040;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;

inline constexpr DWORD CREATE_UNICODE_ENVIRONMENT = 0x00000400;

// With ALLOCATE_BUFFER, Win32 FormatMessageW stores a pointer to text it allocated in the buffer
// argument, and the caller releases it with LocalFree.
inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// Fields follow the SDK order. By Win32 convention the caller zeroes the structure and sets cb to
// sizeof(STARTUPINFOW) before CreateProcessW.
struct STARTUPINFOW {
  DWORD cb;
  LPWSTR lpReserved;
  LPWSTR lpDesktop;
  LPWSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
};
using LPSTARTUPINFOW = STARTUPINFOW*;

// Receives the new process's and thread's handles and ids. Under Win32 the caller closes both
// handles with CloseHandle.
struct PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

extern "C" {

STANDIN_API DWORD GetLastError();
STANDIN_API void SetLastError(DWORD code);

STANDIN_API BOOL CloseHandle(HANDLE handle);

STANDIN_API HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manual_reset,
                                BOOL initial_state, LPCWSTR name);
STANDIN_API BOOL SetEvent(HANDLE event);
STANDIN_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

STANDIN_API HANDLE GetCurrentProcess();
STANDIN_API DWORD GetCurrentProcessId();
STANDIN_API HANDLE OpenProcess(DWORD desired_access, BOOL inherit_handle, DWORD process_id);
STANDIN_API BOOL ProcessIdToSessionId(DWORD process_id, DWORD* session_id);

STANDIN_API BOOL CreateProcessW(LPCWSTR application_name, LPWSTR command_line,
                                LPSECURITY_ATTRIBUTES process_attributes,
                                LPSECURITY_ATTRIBUTES thread_attributes, BOOL inherit_handles,
                                DWORD creation_flags, LPVOID environment,
                                LPCWSTR current_directory, LPSTARTUPINFOW startup_info,
                                LPPROCESS_INFORMATION process_information);

STANDIN_API HLOCAL LocalFree(HLOCAL memory);

STANDIN_API DWORD FormatMessageW(DWORD flags, LPCVOID source, DWORD message_id, DWORD language_id,
                                 LPWSTR buffer, DWORD size, void* arguments);

}  // extern "C"
