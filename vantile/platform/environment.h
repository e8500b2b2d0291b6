#pragma once

// Reading the process environment.

#include <optional>
#include <string>
#include <string_view>

namespace vantile::platform {

// The variable's value as UTF-8; nullopt when it is absent or its value is not
// valid Unicode (an unpaired surrogate on Windows, bad UTF-8 elsewhere).
std::optional<std::string> environment_variable(std::string_view name);

// Sets the variable for this process and the children it starts; an empty
// value is kept as empty, not removed.
void set_environment_variable(std::string_view name, std::string_view value);

}  // namespace vantile::platform
