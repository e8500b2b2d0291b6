#pragma once

// The entry routine's seam over the real process: its command line,
// environment and executable path, the updater id in the registry, the
// install run on the real system, and the log upload to the build's
// endpoint.

#include "installer/installer/installer_entry.h"

namespace vantile::installer {

class WindowsEntrySystem final : public EntrySystem {
 public:
  std::expected<std::filesystem::path, std::string> temp_directory() override;
  std::expected<std::filesystem::path, std::string> executable_path() override;
  std::vector<NativeString> arguments() override;
  std::optional<std::string> environment_variable(std::string_view name) override;
  std::optional<std::string> read_updater_uid(std::string_view build_key, InstallType type) override;
  std::expected<void, InstallRunError> run_install(InstallContext context) override;
  void prune_and_upload_logs(const std::filesystem::path& folder, std::string_view updater_id,
                             std::string_view pattern) override;
};

}  // namespace vantile::installer
