/*
 * Builds the program's argument list as UTF-8 from the Windows command line, converting each wide
 * argument lossily; when the system split yields nothing, the list comes back empty.
 */
#include "installer/unzipper/os/command_line.h"
#include "vantile/win/command_line.h"
#include "vantile/win/wide_string.h"

namespace vantile::unzipper {

std::vector<std::string> command_line_arguments() {
  std::vector<std::string> arguments;
  const auto command_line = win::command_line_arguments();
  if (!command_line) return arguments;
  arguments.reserve(command_line->size());
  for (const std::wstring& argument : *command_line) arguments.push_back(win::to_utf8_lossy(argument));
  return arguments;
}

}  // namespace vantile::unzipper
