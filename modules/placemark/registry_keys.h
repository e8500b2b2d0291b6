#pragma once

// Registry keys as the module opens them: in the 64-bit view, owned, and
// closed so that a failed close raises.

#include <windows.h>

#include <string>

#include "vantile/win/registry_key.h"

namespace placemark {

using UniqueKey = vantile::win::Unique<HKEY, vantile::win::RegistryKeyTraits>;

// Opens parent\sub_key in the 64-bit view; a failure raises.
UniqueKey open_key_64(HKEY parent, const std::wstring& sub_key, REGSAM access);

// Closes the key; a failure raises. Paths that leave early let the owner
// close the key instead, which cannot report.
void close_key(UniqueKey key);

// Writes a REG_SZ value: the text with its terminating null.
void set_text_value(HKEY key, const wchar_t* name, const std::wstring& text);

}  // namespace placemark
