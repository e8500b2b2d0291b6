/*
 * Looks up one installer message's text by locale key and message index.
 */
#include "installer/i18n/lib.h"

#include <algorithm>

#include "installer/i18n/message_table.h"

namespace vantile::i18n {

std::string_view localized_message(std::string_view locale_key, InstallMessage message) noexcept {
  const auto found = std::ranges::find(kMessageTable, locale_key, &LocaleMessages::key);
  // An unknown key falls back to the table's first entry instead of failing.
  const LocaleMessages& entry = found != kMessageTable.end() ? *found : kMessageTable.front();
  return (*entry.texts)[static_cast<std::size_t>(message)];
}

}  // namespace vantile::i18n
