/*
 * Builds SystemError from errno values: strerror gives the message, the code is appended as "(os
 * error N)", and a few codes select a kind.
 */
#include <cerrno>
#include <cstring>

#include <fmt/format.h>

#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper {
namespace {

// ENOTDIR, where a part of the path is not a directory, counts as missing like ENOENT.
SystemErrorKind kind_of(int code) {
  switch (code) {
    case ENOENT:
    case ENOTDIR:
      return SystemErrorKind::NotFound;
    case EINVAL:
      return SystemErrorKind::InvalidInput;
    default:
      return SystemErrorKind::Other;
  }
}

}  // namespace

SystemError system_error(std::uint32_t code) {
  const int value = static_cast<int>(code);
  return SystemError{kind_of(value), code, fmt::format("{} (os error {})", std::strerror(value), code)};
}

SystemError last_system_error() { return system_error(static_cast<std::uint32_t>(errno)); }

}  // namespace vantile::unzipper
