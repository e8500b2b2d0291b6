#pragma once

// The process's own command line, split the way Windows programs split
// theirs.

#include <optional>
#include <string>
#include <vector>

namespace vantile::win {

// The program name first, then the arguments, by CommandLineToArgvW's rules;
// nullopt when the system cannot split the line.
std::optional<std::vector<std::wstring>> command_line_arguments();

}  // namespace vantile::win
