/*
 * Turns a platform locale name into a supported locale key: hyphens become underscores, Chinese
 * script and region variants fold into zh_CN or zh_TW, and pt_PT goes straight to en_US.
 */
#include "installer/i18n/locale.h"

#include <algorithm>
#include <string>

namespace vantile::i18n {

std::optional<std::string_view> supported_locale(std::string_view text) noexcept {
  const auto found = std::ranges::find(kSupportedLocales, text);
  if (found == kSupportedLocales.end()) return std::nullopt;
  return *found;
}

std::string_view select_locale(std::string_view name) {
  std::string t(name);
  std::ranges::replace(t, '-', '_');

  // For example, zh-Hans-SG becomes zh_Hans_SG, then zh_CN.
  if (t.size() > 6) {
    if (t.starts_with("zh_Hans")) t = "zh_CN";
    else if (t.starts_with("zh_Hant")) t = "zh_TW";
  }
  if (t.size() == 5) {
    if (t == "zh_HK" || t == "zh_MO") t = "zh_TW";
    else if (t == "zh_SG" || t == "zh_MY") t = "zh_CN";
    else if (t == "pt_PT") return "en_US";
  }

  if (const auto key = supported_locale(t)) return *key;
  // Otherwise the language alone is tried, so fr_CA matches fr if fr is listed.
  if (const auto separator = t.find('_'); separator != std::string::npos) {
    if (const auto key = supported_locale(std::string_view(t).substr(0, separator))) return *key;
  }
  return "en_US";
}

}  // namespace vantile::i18n
