#pragma once

// Stand-in for the Cloud Files API (<cfapi.h>, cldapi.dll): the platform's
// version, sync-root information by path, and connections to sync roots.
// Paths are host paths; "\\?\" in front of an absolute one is accepted.

#include "windows_standin/api.h"
#include "windows_standin/win_types.h"

struct CF_PLATFORM_INFO {
  DWORD BuildNumber;
  DWORD RevisionNumber;
  DWORD IntegrationNumber;
};

enum CF_SYNC_ROOT_INFO_CLASS {
  CF_SYNC_ROOT_INFO_BASIC = 0,
  CF_SYNC_ROOT_INFO_STANDARD = 1,
  CF_SYNC_ROOT_INFO_PROVIDER = 2,
};

struct CF_SYNC_ROOT_BASIC_INFO {
  LARGE_INTEGER SyncRootFileId;
};

struct CF_CALLBACK_INFO;
struct CF_CALLBACK_PARAMETERS;
using CF_CALLBACK = void (*)(const CF_CALLBACK_INFO* info, const CF_CALLBACK_PARAMETERS* parameters);

enum CF_CALLBACK_TYPE : DWORD {
  CF_CALLBACK_TYPE_FETCH_DATA = 0,
  CF_CALLBACK_TYPE_VALIDATE_DATA = 1,
  CF_CALLBACK_TYPE_CANCEL_FETCH_DATA = 2,
  CF_CALLBACK_TYPE_FETCH_PLACEHOLDERS = 3,
  CF_CALLBACK_TYPE_NONE = 0xFFFFFFFF,
};

struct CF_CALLBACK_REGISTRATION {
  CF_CALLBACK_TYPE Type;
  CF_CALLBACK Callback;
};

#define CF_CALLBACK_REGISTRATION_END {CF_CALLBACK_TYPE_NONE, nullptr}

struct CF_CONNECTION_KEY {
  LONGLONG Internal;
};

enum CF_CONNECT_FLAGS : DWORD {
  CF_CONNECT_FLAG_NONE = 0x00000000,
  CF_CONNECT_FLAG_REQUIRE_PROCESS_INFO = 0x00000002,
  CF_CONNECT_FLAG_REQUIRE_FULL_FILE_PATH = 0x00000004,
};

extern "C" {

STANDIN_API HRESULT CfGetPlatformInfo(CF_PLATFORM_INFO* platform_version);

// 0x80070186 (ERROR_CLOUD_FILE_NOT_UNDER_SYNC_ROOT) for an existing path
// outside every registered sync root; 0x80070002 or 0x80070003 for a missing
// one. Only the basic information class is served.
STANDIN_API HRESULT CfGetSyncRootInfoByPath(LPCWSTR file_path, CF_SYNC_ROOT_INFO_CLASS info_class,
                                            PVOID info_buffer, DWORD info_buffer_length,
                                            DWORD* returned_length);

// The path must be a registered sync root; the callback table ends with
// CF_CALLBACK_REGISTRATION_END.
STANDIN_API HRESULT CfConnectSyncRoot(LPCWSTR sync_root_path,
                                      const CF_CALLBACK_REGISTRATION* callback_table,
                                      LPCVOID callback_context, CF_CONNECT_FLAGS connect_flags,
                                      CF_CONNECTION_KEY* connection_key);
STANDIN_API HRESULT CfDisconnectSyncRoot(CF_CONNECTION_KEY connection_key);

}  // extern "C"
