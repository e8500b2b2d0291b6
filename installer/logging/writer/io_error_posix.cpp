/*
 * Turns errno values into IoError using generic_category's message; only EEXIST sets
 * already_exists.
 */
#include <cerrno>
#include <system_error>

#include <fmt/format.h>

#include "installer/logging/writer/io_error.h"

namespace vantile::logging {

IoError os_io_error(std::int32_t code) {
  return IoError{fmt::format("{} (os error {})", std::generic_category().message(code), code), code,
                 code == EEXIST};
}

IoError last_os_io_error() { return os_io_error(errno); }

}  // namespace vantile::logging
