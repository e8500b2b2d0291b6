/*
 * Reads and sets process environment variables on POSIX through getenv and setenv, treating any
 * value that is not valid UTF-8 as absent.
 */
#include <cstdlib>
#include <string>

#include "vantile/platform/environment.h"
#include "vantile/platform/utf8.h"

namespace vantile::platform {

// The name is copied into a std::string to get a terminated string. Invalid UTF-8 is reported as
// nullopt, the same as a missing variable.
std::optional<std::string> environment_variable(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

// The overwrite flag of 1 replaces an existing value.
void set_environment_variable(std::string_view name, std::string_view value) {
  ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1);
}

}  // namespace vantile::platform
