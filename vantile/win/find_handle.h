#pragma once

// Owner of a directory search handle (FindFirstFileExW), closed with FindClose.

#include <windows.h>

#include "vantile/win/unique_handle.h"

namespace vantile::win {

struct FindHandleTraits {
  static HANDLE invalid() noexcept { return INVALID_HANDLE_VALUE; }
  static bool valid(HANDLE h) noexcept { return h != nullptr && h != INVALID_HANDLE_VALUE; }
  static void close(HANDLE h) noexcept { ::FindClose(h); }
};
using UniqueFind = Unique<HANDLE, FindHandleTraits>;

}  // namespace vantile::win
