#include <windows.h>

#include "vantile/platform/environment.h"
#include "vantile/win/wide_string.h"

namespace vantile::platform {

std::optional<std::string> environment_variable(std::string_view name) {
  const std::wstring wide_name = win::to_wide(name);
  std::wstring value(64, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string{};  // present and empty
    }
    if (length < value.size()) {
      value.resize(length);
      return win::to_utf8(value);
    }
    value.resize(length);  // length includes the terminator here
  }
}

// The system's own block, which (unlike the C runtime's copy) holds empty
// values and is what children inherit.
void set_environment_variable(std::string_view name, std::string_view value) {
  ::SetEnvironmentVariableW(win::to_wide(name).c_str(), win::to_wide(value).c_str());
}

}  // namespace vantile::platform
