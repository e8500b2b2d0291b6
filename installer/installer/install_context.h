#pragma once

// What one install works from: built by parse_installer_args, moved into the
// install run.

#include <filesystem>
#include <optional>
#include <string>

#include "installer/installer/install_type.h"
#include "installer/installer/named_mutex_guard.h"

namespace vantile::installer {

// Owns all its texts. Dropping it releases the installer mutex when
// mutex_guard is set.
struct InstallContext {
  std::string build_key;                  // never empty
  std::filesystem::path installer_path;   // the running installer executable
  std::optional<std::string> installer_data;
  std::optional<std::string> channel_id;
  std::optional<std::string> updater_id;  // present only when not empty
  std::optional<NamedMutexGuard> mutex_guard;  // set by the install run
  InstallType install_type = InstallType::USER;
  bool is_auto_update = false;
  bool omaha4 = false;
};

}  // namespace vantile::installer
