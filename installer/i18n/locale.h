#pragma once

// Mapping a locale name ("de-AT", "zh-Hant-TW") to one of the locales the
// failure messages are written in.

#include <array>
#include <optional>
#include <string_view>

namespace vantile::i18n {

// The supported keys, in the order of the message table: bare languages and
// language_REGION pairs.
inline constexpr std::array<std::string_view, 22> kSupportedLocales = {
    "en_US", "ms",    "da_DK", "de",    "id",    "es_ES", "es",    "fr",
    "fr_CA", "it",    "nl_NL", "nb_NO", "pl",    "pt_BR", "ru",    "sv_SE",
    "uk_UA", "th_TH", "zh_CN", "zh_TW", "ja",    "ko"};

// The supported key equal to text (exact, case-sensitive), or nothing.
std::optional<std::string_view> supported_locale(std::string_view text) noexcept;

// The supported key for a locale name: the full name when it is a key, else
// its language when that is a key, else "en_US". Chinese scripts and regions
// map to zh_CN or zh_TW; pt-PT has no key of its own and gets "en_US" rather
// than Brazilian Portuguese.
std::string_view select_locale(std::string_view name);

}  // namespace vantile::i18n
