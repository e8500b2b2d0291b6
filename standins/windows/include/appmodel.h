#pragma once

// Stand-in for <appmodel.h>: the package identity of a process.

#include "windows_standin/win_types.h"
#include "windows_standin/api.h"

extern "C" {

// Returns ERROR_SUCCESS, APPMODEL_ERROR_NO_PACKAGE or ERROR_INSUFFICIENT_BUFFER
// (with *length set to the size needed, NUL included).
STANDIN_API LONG GetPackageFullName(HANDLE process, UINT32* length, PWSTR full_name);

}  // extern "C"
