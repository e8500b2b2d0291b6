/*
 * Checks localized_message and the table behind it: English texts are pinned word for word, a key
 * not in the table yields the English texts, and every entry is checked for order, encoding,
 * single-line form and distinct wording. Loops run over kAllMessages, so each case covers all six
 * messages.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "installer/i18n/lib.h"
#include "installer/i18n/locale.h"
#include "installer/i18n/message_table.h"
#include "vantile/platform/utf8.h"

namespace vantile::i18n {
namespace {

// Must list every InstallMessage value; a value left out is never checked by the loops below.
constexpr InstallMessage kAllMessages[] = {
    InstallMessage::UnknownError,   InstallMessage::ErrorCode,
    InstallMessage::ReinstallHint,  InstallMessage::DiskFull,
    InstallMessage::AlreadyRunning, InstallMessage::ExtractFailed,
};

TEST(LocalizedMessage, EnglishTextsAreTheUpdatersOwn) {
  const struct {
    InstallMessage message;
    std::string_view text;
  } kCases[] = {
      {InstallMessage::UnknownError, "Installation failed with an unknown error"},
      {InstallMessage::ErrorCode, "Error code"},
      {InstallMessage::ReinstallHint,
       "See the link below for instructions to perform an advanced reinstall."},
      {InstallMessage::DiskFull,
       "Installation failed because your local hard drive is full. Run Disk Cleanup to free at "
       "least 1 gigabyte of space, then run the installer again."},
      {InstallMessage::AlreadyRunning,
       "Another installer is already running. Restart your computer and then try running the "
       "installer again."},
      {InstallMessage::ExtractFailed, "Unable to extract the application files."},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.message));
    EXPECT_EQ(localized_message("en_US", c.message), c.text);
  }
}

TEST(LocalizedMessage, KeysOutsideTheTableGetEnglish) {
  // "de-DE" is a locale name, not a key, and gets English here, so callers map names through
  // select_locale first.
  for (const std::string_view key : {"", "en", "xx_YY", "FR", "de-DE"}) {
    SCOPED_TRACE(key);
    for (const InstallMessage message : kAllMessages)
      EXPECT_EQ(localized_message(key, message), localized_message("en_US", message));
  }
}

TEST(LocalizedMessage, CanadianFrenchSharesFrench) {
  for (const InstallMessage message : kAllMessages)
    EXPECT_EQ(localized_message("fr_CA", message), localized_message("fr", message));
}

TEST(MessageTable, HasOneEntryPerSupportedKeyInOrder) {
  ASSERT_EQ(kMessageTable.size(), kSupportedLocales.size());
  for (std::size_t i = 0; i < kMessageTable.size(); ++i)
    EXPECT_EQ(kMessageTable[i].key, kSupportedLocales[i]);
}

// Each language has its own wording: no text left in English or copied from
// another language (fr_CA, which shares fr, aside).
TEST(MessageTable, EveryLanguageHasItsOwnValidTexts) {
  // Shared across all entries, so a text copied from an earlier language fails its insert.
  std::set<std::string_view> seen;
  for (const LocaleMessages& entry : kMessageTable) {
    SCOPED_TRACE(entry.key);
    // fr_CA points at the French block, so checking it would repeat every French text.
    if (entry.key == "fr_CA") continue;
    for (const InstallMessage message : kAllMessages) {
      const std::string_view text = localized_message(entry.key, message);
      SCOPED_TRACE(static_cast<int>(message));
      EXPECT_FALSE(text.empty());
      EXPECT_TRUE(platform::is_valid_utf8(text));
      EXPECT_EQ(text.find('\n'), std::string_view::npos);
      // "Error code" is short enough to coincide between related languages.
      if (message != InstallMessage::ErrorCode) {
        EXPECT_TRUE(seen.insert(text).second) << text;
      }
    }
  }
}

// The long form ends with its own full stop after the error code, so the
// first message must not end with one.
TEST(MessageTable, UnknownErrorHasNoFinalStop) {
  for (const std::string_view key : kSupportedLocales) {
    const std::string_view text = localized_message(key, InstallMessage::UnknownError);
    // Both the ASCII stop and the ideographic one used by the Chinese and Japanese blocks count.
    EXPECT_FALSE(text.ends_with(".") || text.ends_with("。")) << key;
  }
}

}  // namespace
}  // namespace vantile::i18n
