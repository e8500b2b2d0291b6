/*
 * Implements EntrySystem for a real Windows process by forwarding most calls to the installer's
 * free functions. The executable path and the argument list are built here, from the module file
 * name and the split command line.
 */
#include "installer/installer/win/windows_entry_system.h"

#include <windows.h>

#include "installer/installer/install_run.h"
#include "installer/installer/win/log_upload.h"
#include "installer/installer/win/temp_directory.h"
#include "installer/installer/win/updater_uid.h"
#include "installer/installer/win/windows_install_system.h"
#include "vantile/platform/environment.h"
#include "vantile/win/command_line.h"
#include "vantile/win/os_error.h"

namespace vantile::installer {

std::expected<std::filesystem::path, std::string> WindowsEntrySystem::temp_directory() {
  return installer::temp_directory();
}

// GetModuleFileNameW returns the buffer size when the path is cut. The buffer therefore doubles
// from MAX_PATH, 260 to 520 to 1040, until the returned length is smaller, and the string is then
// trimmed to that length.
std::expected<std::filesystem::path, std::string> WindowsEntrySystem::executable_path() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return std::unexpected(win::os_error_text(::GetLastError()));
    // A full buffer means the path was cut; try again with more room.
    if (length < buffer.size()) {
      buffer.resize(length);
      return std::filesystem::path(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<NativeString> WindowsEntrySystem::arguments() {
  // A command line the system cannot split counts as one without arguments.
  std::vector<NativeString> args = win::command_line_arguments().value_or(std::vector<NativeString>{});
  // The first element is the program itself, so only the elements after it are returned; an empty
  // list stays empty.
  if (!args.empty()) args.erase(args.begin());
  return args;
}

std::optional<std::string> WindowsEntrySystem::environment_variable(std::string_view name) {
  return platform::environment_variable(name);
}

std::optional<std::string> WindowsEntrySystem::read_updater_uid(std::string_view build_key, InstallType type) {
  return installer::read_updater_uid(build_key, type);
}

std::expected<void, InstallRunError> WindowsEntrySystem::run_install(InstallContext context) {
  // The install system lives on this frame, so it exists only for the duration of the one run.
  WindowsInstallSystem system;
  return installer::run_install(std::move(context), system);
}

void WindowsEntrySystem::prune_and_upload_logs(const std::filesystem::path& folder, std::string_view updater_id,
                                               std::string_view pattern) {
  installer::prune_and_upload_logs(folder, updater_id, pattern);
}

}  // namespace vantile::installer
