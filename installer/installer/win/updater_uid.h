#pragma once

// The updater's id for this machine or user, as the updater service stored
// it.

#include <optional>
#include <string>
#include <string_view>

#include "installer/installer/install_type.h"

namespace vantile::installer {

// The value uid under "Software\{build key}Update\Update" in the 32-bit view
// of the install type's hive; nothing when the key or value is missing,
// unreadable or empty. Never fails toward the caller.
std::optional<std::string> read_updater_uid(std::string_view build_key, InstallType type);

}  // namespace vantile::installer
