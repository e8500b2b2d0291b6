#pragma once

// What the `check` action asks the updater for, and which of the updater's
// COM classes serves it.

#include <string>

namespace vantile::update_proxy {

// How the updater itself is installed; decides which of its web-update
// classes is asked. There is no value 0.
enum class UpdaterInstallType { User = 1, Machine = 2 };

struct UpdateCheckRequest {
  std::wstring app_id;        // meant to be the application GUID in braces; any text passes
  std::wstring vantile_data;  // sent along with the check; may be empty
  UpdaterInstallType install_type = UpdaterInstallType::User;
};

// "VantileUpdate.Update3WebUser" or "VantileUpdate.Update3WebMachine".
std::wstring updater_program_id(UpdaterInstallType install_type);

}  // namespace vantile::update_proxy
