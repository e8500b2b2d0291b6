#include "installer/i18n/user_ui_locale.h"

#include <windows.h>

#include "vantile/win/wide_string.h"

namespace vantile::i18n {

std::string user_ui_locale() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const int count =
      ::LCIDToLocaleName(MAKELCID(::GetUserDefaultUILanguage(), SORT_DEFAULT), name,
                         LOCALE_NAME_MAX_LENGTH, 0);
  // The count includes the terminating NUL: 1 would be an empty name.
  if (count > 1) return win::to_utf8_lossy(std::wstring_view(name, count - 1));
  return "en-US";
}

}  // namespace vantile::i18n
