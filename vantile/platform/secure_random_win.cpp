/*
 * Fills a span from the system-preferred generator through BCryptGenRandom, one bounded chunk at a
 * time, and throws system_error carrying the NTSTATUS on failure.
 */
#include <windows.h>
// bcrypt.h needs the NTSTATUS types from windows.h first.
#include <bcrypt.h>

#include <algorithm>
#include <system_error>

#include "vantile/platform/secure_random.h"

namespace vantile::platform {

void fill_secure_random(std::span<std::uint8_t> bytes) {
  while (!bytes.empty()) {
    // Caps each call at 2^30 bytes so the length always fits a ULONG.
    const ULONG chunk = static_cast<ULONG>(std::min<std::size_t>(bytes.size(), 1u << 30));
    const NTSTATUS status =
        ::BCryptGenRandom(nullptr, bytes.data(), chunk, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    if (!BCRYPT_SUCCESS(status))
      throw std::system_error(static_cast<int>(status), std::system_category(), "BCryptGenRandom");
    bytes = bytes.subspan(chunk);
  }
}

}  // namespace vantile::platform
