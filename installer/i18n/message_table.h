#pragma once

// The static table behind localized_message: one entry per supported locale
// key, in kSupportedLocales order, "en_US" first.

#include <array>
#include <string_view>

#include "installer/i18n/locale.h"

namespace vantile::i18n {

// The six texts in InstallMessage order.
using MessageTexts = std::array<std::string_view, 6>;

struct LocaleMessages {
  std::string_view key;
  const MessageTexts* texts;
};

extern const std::array<LocaleMessages, kSupportedLocales.size()> kMessageTable;

}  // namespace vantile::i18n
