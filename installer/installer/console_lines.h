#pragma once

// The installer's printed lines: progress to standard output, warnings and
// errors to standard error. The installer has no console of its own, so a
// line reaches only a parent that gave it standard handles; without one the
// line is skipped.

#include <string_view>

namespace vantile::installer {

void print_line(std::string_view text) noexcept;
void print_error_line(std::string_view text) noexcept;

}  // namespace vantile::installer
