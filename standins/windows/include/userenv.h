#pragma once

// Stand-in for <userenv.h>: a user's environment block.

#include "windows_standin/win_types.h"
#include "windows_standin/api.h"

extern "C" {

STANDIN_API BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit);
STANDIN_API BOOL DestroyEnvironmentBlock(LPVOID environment);

}  // extern "C"
