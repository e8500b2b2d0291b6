#pragma once

// The user's interface language (Windows).

#include <string>

namespace vantile::i18n {

// The locale name of the user's default UI language, such as "en-US";
// "en-US" when the system cannot name it. Never fails.
std::string user_ui_locale();

}  // namespace vantile::i18n
