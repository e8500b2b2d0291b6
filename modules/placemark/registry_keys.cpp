/*
 * Opens, closes and writes registry keys, raising through check_win32 on any Win32 failure.
 */
#include "modules/placemark/registry_keys.h"

#include "modules/common/failure_code.h"

namespace placemark {

using vantile::modules::check_win32;

UniqueKey open_key_64(HKEY parent, const std::wstring& sub_key, REGSAM access) {
  HKEY opened = nullptr;
  // KEY_WOW64_64KEY is always added, so 32-bit builds reach the 64-bit view too.
  check_win32(::RegOpenKeyExW(parent, sub_key.c_str(), 0, access | KEY_WOW64_64KEY, &opened));
  return UniqueKey(opened);
}

// release() takes the handle from the owner first, so a failed close raises without a second
// close.
void close_key(UniqueKey key) { check_win32(::RegCloseKey(key.release())); }

void set_text_value(HKEY key, const wchar_t* name, const std::wstring& text) {
  const auto size = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  check_win32(::RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()), size));
}

}  // namespace placemark
