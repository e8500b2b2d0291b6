#include "vantile/inheritable_thread_local/fatal_error.h"

#include <cstdlib>
#include <string>

#include "vantile/platform/standard_stream.h"

namespace vantile::itl {

void fatal_error(std::string_view message) noexcept {
  std::string line = "fatal error: ";
  line.append(message);
  line.push_back('\n');
  platform::write_standard_stream(platform::StandardStream::error, line);
  std::abort();
}

}  // namespace vantile::itl
