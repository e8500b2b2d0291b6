#pragma once

// Stand-in for <psapi.h>: the process list and process image names.

#include "windows_standin/win_types.h"
#include "windows_standin/api.h"

extern "C" {

STANDIN_API BOOL K32EnumProcesses(DWORD* process_ids, DWORD size, DWORD* bytes_returned);
// The image in device form ("\Device\HarddiskVolume3\Windows\explorer.exe");
// returns its length, 0 on failure.
STANDIN_API DWORD K32GetProcessImageFileNameW(HANDLE process, LPWSTR image_file_name, DWORD size);

}  // extern "C"
