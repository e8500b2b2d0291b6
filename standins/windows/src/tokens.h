#pragma once

#include <memory>

#include "handle_table.h"

namespace windows_standin {

// The token behind a handle (the current-process token pseudo-handle
// included) when it was opened with the needed access; otherwise null with
// the last error set.
std::shared_ptr<TokenObject> token_for_use(HANDLE handle, DWORD needed_access);

}  // namespace windows_standin
