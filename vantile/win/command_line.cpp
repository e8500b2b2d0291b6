/*
 * Splits the process command line with CommandLineToArgvW and copies each piece into an owned
 * string before the array's owner releases it.
 */
#include "vantile/win/command_line.h"

#include <windows.h>
#include <shellapi.h>

#include "vantile/win/unique_owners.h"

namespace vantile::win {

std::optional<std::vector<std::wstring>> command_line_arguments() {
  int count = 0;
  const Unique<LPWSTR*, LocalMemoryTraits<LPWSTR*>> argv(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!argv) return std::nullopt;
  return std::vector<std::wstring>(argv.get(), argv.get() + count);
}

}  // namespace vantile::win
