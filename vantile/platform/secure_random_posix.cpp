/*
 * Fills a span from the kernel's random source with getrandom, retrying after signal interruptions
 * and advancing past short reads until no bytes remain.
 */
#include <sys/random.h>

#include <cerrno>
#include <system_error>

#include "vantile/platform/secure_random.h"

namespace vantile::platform {

void fill_secure_random(std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t got = ::getrandom(bytes.data(), bytes.size(), 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "getrandom");
    }
    bytes = bytes.subspan(static_cast<std::size_t>(got));
  }
}

}  // namespace vantile::platform
