#pragma once

// The interpreter's OSError for a Windows error code.

#include <windows.h>

namespace vantile::modules {

// Sets OSError as the Windows interpreter's PyErr_SetFromWindowsErr does:
// winerror is the code read as a signed 32-bit number, the message the
// system's text for it without its trailing line break and dots, errno the
// POSIX code the interpreter derives from it. The host interpreter lacks that
// call and the winerror attribute, so both are provided here. Needs the GIL.
void set_os_error_from_windows_error(HRESULT code);

}  // namespace vantile::modules
