/*
 * Reports a misuse of a per-thread value as a single "fatal error: " line on standard error, then
 * aborts.
 */
#include "vantile/inheritable_thread_local/fatal_error.h"

#include <cstdlib>
#include <string>

#include "vantile/platform/standard_stream.h"

namespace vantile::itl {

// Builds the whole line in one buffer so it is written with a single call before abort ends the
// process.
void fatal_error(std::string_view message) noexcept {
  constexpr std::string_view kPrefix = "fatal error: ";
  std::string line;
  line.reserve(kPrefix.size() + message.size() + 1);
  line.append(kPrefix).append(message).push_back('\n');
  platform::write_standard_stream(platform::StandardStream::error, line);
  std::abort();
}

}  // namespace vantile::itl
