/*
 * Formats a SystemError for messages and builds one from a standard error code.
 */
#include "installer/logging/uploader/system_error.h"

#include <fmt/format.h>

namespace vantile::logging {

std::string SystemError::display_text() const {
  // When there is no text only the code is shown, so code 3 gives "os error 3".
  if (message.empty()) return fmt::format("os error {}", code);
  return fmt::format("{} (os error {})", message, code);
}

// The signed value is cast to the unsigned code, so a negative value wraps around.
SystemError SystemError::from(const std::error_code& error) {
  return SystemError{static_cast<std::uint32_t>(error.value()), error.message()};
}

}  // namespace vantile::logging
