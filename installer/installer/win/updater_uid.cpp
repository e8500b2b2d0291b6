/*
 * Opens the updater's key read-only and returns its uid text, folding every failure and an empty
 * value into nullopt. For a build key Foo, the key read is Software\FooUpdate\Update.
 */
#include "installer/installer/win/updater_uid.h"

#include <fmt/format.h>

#include "installer/installer/win/registry_values.h"
#include "vantile/win/registry_key.h"

namespace vantile::installer {

std::optional<std::string> read_updater_uid(std::string_view build_key, InstallType type) {
  const auto key = win::RegistryKey(install_type_root(type))
                       .open(fmt::format("Software\\{}Update\\Update", build_key),
                             kRegistryReadAccess);
  if (!key) return std::nullopt;
  auto uid = key->read_text("uid");
  if (!uid || uid->empty()) return std::nullopt;
  return std::move(*uid);
}

}  // namespace vantile::installer
