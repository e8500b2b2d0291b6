#pragma once

#include <string_view>

namespace vantile::itl {

// Misuse of a per-thread value within one thread: reports the text on standard
// error and ends the process. Never caused by input.
[[noreturn]] void fatal_error(std::string_view message) noexcept;

}  // namespace vantile::itl
