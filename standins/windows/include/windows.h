#pragma once

// Stand-in for the Windows SDK's <windows.h>: the types and the kernel,
// file-search, security and registry calls that the extension modules make,
// served by the stand-in library (see standins/windows/README.md).

#include "windows_standin/win_files.h"
#include "windows_standin/win_kernel.h"
#include "windows_standin/win_registry.h"
#include "windows_standin/win_security.h"
#include "windows_standin/win_types.h"
