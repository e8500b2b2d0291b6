#pragma once

// The failure messages the installer leaves for the user, in the user's
// language.

#include <cstdint>
#include <string_view>

namespace vantile::i18n {

enum class InstallMessage : std::uint8_t {
  UnknownError = 0,
  ErrorCode = 1,
  ReinstallHint = 2,
  DiskFull = 3,
  AlreadyRunning = 4,
  ExtractFailed = 5,
};

// The message's static UTF-8 text for a supported locale key (see
// select_locale); a key outside the table gives the "en_US" text.
std::string_view localized_message(std::string_view locale_key, InstallMessage message) noexcept;

}  // namespace vantile::i18n
