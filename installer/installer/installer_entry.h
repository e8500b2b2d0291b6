#pragma once

// The installer's entry routine: log folder, command line and environment,
// install context, installer log, the install run with the installer logger
// in this thread's LOGGER slot, then pruning and upload of both log families
// and the exit code. The lines it prints go to standard output and error when
// the process has them and are skipped otherwise.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/installer/install_context.h"
#include "installer/installer/install_run_error.h"
#include "installer/installer/native_string.h"

namespace vantile::installer {

// What the entry routine asks of the process and the layers below it. The
// Windows implementation is win/windows_entry_system.h.
class EntrySystem {
 public:
  virtual ~EntrySystem() = default;

  virtual std::expected<std::filesystem::path, std::string> temp_directory() = 0;
  // The running executable's full path, or the system error's text.
  virtual std::expected<std::filesystem::path, std::string> executable_path() = 0;
  // The command-line arguments after the program name.
  virtual std::vector<NativeString> arguments() = 0;
  // Absent when the variable is not set or not valid Unicode.
  virtual std::optional<std::string> environment_variable(std::string_view name) = 0;
  virtual std::optional<std::string> read_updater_uid(std::string_view build_key, InstallType type) = 0;
  virtual std::expected<void, InstallRunError> run_install(InstallContext context) = 0;
  virtual void prune_and_upload_logs(const std::filesystem::path& folder, std::string_view updater_id,
                                     std::string_view pattern) = 0;
};

// Runs the whole installer and returns the process exit code: 0 on success,
// otherwise the code of the failure (see exit_code.h), after its
// "Error: ..." line.
std::uint32_t installer_main(std::string_view build_key, EntrySystem& system);

}  // namespace vantile::installer
