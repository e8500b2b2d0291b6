#pragma once

// Reading the process environment.

#include <optional>
#include <string>
#include <string_view>

namespace vantile::platform {

// The variable's value as UTF-8; nullopt when it is absent or its value is not
// valid Unicode (an unpaired surrogate on Windows, bad UTF-8 elsewhere).
std::optional<std::string> environment_variable(std::string_view name);

}  // namespace vantile::platform
