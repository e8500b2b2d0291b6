// Prints "<user_ui_locale()> <select_locale of it>" on standard output.

#include <cstdio>

#include "installer/i18n/locale.h"
#include "installer/i18n/user_ui_locale.h"

int main() {
  const std::string name = vantile::i18n::user_ui_locale();
  const std::string_view key = vantile::i18n::select_locale(name);
  std::printf("%s %.*s\n", name.c_str(), static_cast<int>(key.size()), key.data());
  return 0;
}
