#include "installer/i18n/locale.h"

#include <gtest/gtest.h>

namespace vantile::i18n {
namespace {

TEST(SelectLocale, MapsNamesToSupportedKeys) {
  const struct {
    std::string_view name;
    std::string_view key;
  } kCases[] = {
      {"en-US", "en_US"},
      {"de-DE", "de"},          // language fallback
      {"de-AT", "de"},
      {"de", "de"},
      {"es-MX", "es"},
      {"es-ES", "es_ES"},       // the region key wins over the language
      {"fr-CH", "fr"},
      {"fr-CA", "fr_CA"},
      {"da-DK", "da_DK"},
      {"nb-NO", "nb_NO"},
      {"ja-JP", "ja"},
      {"ko-KR", "ko"},
      {"ms-MY", "ms"},
      {"th-TH", "th_TH"},
      {"uk-UA", "uk_UA"},
      {"sr-Latn-RS", "en_US"},  // neither name nor language is a key
      {"en-GB", "en_US"},       // there is no bare "en"
      {"sv-FI", "en_US"},       // only the listed regions of sv, nl, pt exist
      {"nl-BE", "en_US"},
      {"pt-AO", "en_US"},
      {"pt-PT", "en_US"},       // never Brazilian Portuguese
      {"pt-BR", "pt_BR"},
      {"zh-Hans-CN", "zh_CN"},
      {"zh-Hans", "zh_CN"},
      {"zh-SG", "zh_CN"},
      {"zh-MY", "zh_CN"},
      {"zh-CN", "zh_CN"},
      {"zh-Hant-TW", "zh_TW"},
      {"zh-Hant-HK", "zh_TW"},
      {"zh-HK", "zh_TW"},
      {"zh-MO", "zh_TW"},
      {"zh", "en_US"},
      {"", "en_US"},
      {"EN-us", "en_US"},       // case matters
      {"DE-de", "en_US"},
      {"fr_CA", "fr_CA"},       // underscores work as well
      {"de_CH_x", "de"},        // language is the part before the first separator
      {"_de", "en_US"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(select_locale(c.name), c.key);
  }
}

TEST(SupportedLocale, MatchesKeysExactly) {
  for (const std::string_view key : kSupportedLocales) EXPECT_EQ(supported_locale(key), key);
  for (const std::string_view other : {"", "en", "en-US", "EN_US", "fr_ca", "de "})
    EXPECT_EQ(supported_locale(other), std::nullopt) << other;
}

}  // namespace
}  // namespace vantile::i18n
