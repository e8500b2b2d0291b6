#pragma once

// The process's own command line.

#include <string>
#include <vector>

namespace vantile::unzipper {

// The program name first, then the arguments, split by the system's rules and
// converted to UTF-8 (an unpaired surrogate becomes U+FFFD).
std::vector<std::string> command_line_arguments();

}  // namespace vantile::unzipper
