#pragma once

// Stand-in for <wtsapi32.h>: logon sessions and their states.

#include "windows_standin/win_types.h"
#include "windows_standin/api.h"

#define WTS_CURRENT_SERVER_HANDLE (static_cast<HANDLE>(nullptr))

// The enumerators take values from 0 in the listed order, so WTSActive is 0 and WTSInit is 9.
enum WTS_CONNECTSTATE_CLASS {
  WTSActive,
  WTSConnected,
  WTSConnectQuery,
  WTSShadow,
  WTSDisconnected,
  WTSIdle,
  WTSListen,
  WTSReset,
  WTSDown,
  WTSInit,
};

enum WTS_INFO_CLASS { WTSConnectState = 8 };

struct WTS_SESSION_INFOW {
  DWORD SessionId;
  LPWSTR pWinStationName;
  WTS_CONNECTSTATE_CLASS State;
};
using PWTS_SESSION_INFOW = WTS_SESSION_INFOW*;

extern "C" {

STANDIN_API BOOL WTSEnumerateSessionsW(HANDLE server, DWORD reserved, DWORD version,
                                       PWTS_SESSION_INFOW* session_info, DWORD* count);
STANDIN_API BOOL WTSQuerySessionInformationW(HANDLE server, DWORD session_id,
                                             WTS_INFO_CLASS info_class, LPWSTR* buffer,
                                             DWORD* bytes_returned);
// Releases the buffers that the two query functions return.
STANDIN_API void WTSFreeMemory(void* memory);
// 0xFFFFFFFF when no session is attached to the console.
STANDIN_API DWORD WTSGetActiveConsoleSessionId();

}  // extern "C"
