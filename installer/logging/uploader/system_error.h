#pragma once

// An operating-system error as the uploader reports it: the code and the
// system's text for it, shown as "<text> (os error <code>)", or as
// "os error <code>" alone when the system has no text for it.

#include <cstdint>
#include <exception>
#include <string>
#include <system_error>

namespace vantile::logging {

struct SystemError {
  std::uint32_t code = 0;
  std::string message;  // the system's text, without a trailing line break

  std::string display_text() const;
  bool operator==(const SystemError&) const = default;

  // From a standard error code (the thread library reports this way).
  static SystemError from(const std::error_code& error);
  // From a Win32 error code, with the system's message (Windows builds only).
  static SystemError from_win32(std::uint32_t code);
  // What an exception stands for (Windows builds only): memory that ran out
  // is the system's ERROR_NOT_ENOUGH_MEMORY, a std::system_error keeps its
  // code, any other exception its own text under code 0. Never throws: when
  // even the text does not fit in memory, the code stands alone.
  static SystemError from_exception(const std::exception_ptr& failure) noexcept;
};

}  // namespace vantile::logging
