#pragma once

// Owner of a WinHTTP handle (session, connection or request), closed with
// WinHttpCloseHandle. Link winhttp. In asynchronous mode closing only starts
// the close: the handle's callback still receives
// WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING afterwards, and its context must
// live until then.

#include <windows.h>
#include <winhttp.h>

#include "vantile/win/unique_handle.h"

namespace vantile::win {

struct InternetHandleTraits {
  static HINTERNET invalid() noexcept { return nullptr; }
  static bool valid(HINTERNET h) noexcept { return h != nullptr; }
  static void close(HINTERNET h) noexcept { ::WinHttpCloseHandle(h); }
};
using UniqueInternet = Unique<HINTERNET, InternetHandleTraits>;

}  // namespace vantile::win
