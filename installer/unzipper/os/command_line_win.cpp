#include <windows.h>
#include <shellapi.h>

#include "installer/unzipper/os/command_line.h"
#include "vantile/win/unique_owners.h"
#include "vantile/win/wide_string.h"

namespace vantile::unzipper {

std::vector<std::string> command_line_arguments() {
  int count = 0;
  const win::Unique<wchar_t**, win::LocalMemoryTraits<wchar_t**>> argv(
      ::CommandLineToArgvW(::GetCommandLineW(), &count));
  std::vector<std::string> arguments;
  if (!argv) return arguments;
  arguments.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) arguments.push_back(win::to_utf8_lossy(argv.get()[i]));
  return arguments;
}

}  // namespace vantile::unzipper
