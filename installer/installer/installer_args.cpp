/*
 * Turns the installer's arguments and is_machine_variable into an InstallContext. Each argument is
 * converted to UTF-8 and applied to a Switches record in order. A repeated switch therefore
 * overwrites the earlier one, and the first unconvertible or malformed argument stops the parse.
 * When the variable holds "1" or "0", it decides the install type and must agree with any
 * "/InstallType:". The updater id is read through the caller's reader only once the type is
 * settled.
 */
#include "installer/installer/installer_args.h"

namespace vantile::installer {

namespace {

constexpr std::string_view kOmaha4 = "/Omaha4";
constexpr std::string_view kInstallType = "/InstallType:";
constexpr std::string_view kIsAutoUpdate = "/IsAutoUpdate:";
constexpr std::string_view kInstallerData = "--installerdata=";
constexpr std::string_view kChannelId = "--channel-id=";

// Holds the parsed switch values until the install type is settled; an absent install_type means
// no "/InstallType:" switch was seen.
struct Switches {
  std::optional<InstallType> install_type;
  std::optional<std::string> installer_data;
  std::optional<std::string> channel_id;
  bool is_auto_update = false;
  bool omaha4 = false;
};

// Strips every leading and trailing quote but keeps inner ones. Example: "\"\"a\"b\"" becomes a"b.
// Only installer data is trimmed; a channel id keeps its quotes.
std::string_view trim_quotes(std::string_view value) {
  while (!value.empty() && value.front() == '"') value.remove_prefix(1);
  while (!value.empty() && value.back() == '"') value.remove_suffix(1);
  return value;
}

// Applies one argument; an unknown one is ignored.
std::optional<ArgsError> apply_argument(std::string_view arg, Switches& switches) {
  // Matching is exact and case-sensitive. "/omaha4" is ignored as unknown, while
  // "/InstallType:machine" fails as BadInstallType.
  if (arg == kOmaha4) {
    switches.omaha4 = true;
  } else if (arg.starts_with(kInstallType)) {
    const std::string_view value = arg.substr(kInstallType.size());
    if (value == "MACHINE") switches.install_type = InstallType::MACHINE;
    else if (value == "USER") switches.install_type = InstallType::USER;
    else return ArgsError{ArgsError::BadInstallType{std::string(value)}};
  } else if (arg.starts_with(kIsAutoUpdate)) {
    const std::string_view value = arg.substr(kIsAutoUpdate.size());
    if (value == "YES") switches.is_auto_update = true;
    else if (value == "NO") switches.is_auto_update = false;
    else return ArgsError{ArgsError::BadIsAutoUpdate{std::string(value)}};
  } else if (arg.starts_with(kInstallerData)) {
    // An empty value still sets the optional, as an empty string, which install_client passes on
    // as "/InstallerData:".
    switches.installer_data = std::string(trim_quotes(arg.substr(kInstallerData.size())));
  } else if (arg.starts_with(kChannelId)) {
    switches.channel_id = std::string(arg.substr(kChannelId.size()));
  }
  return std::nullopt;
}

// Only a single "1" or "0" counts; any other value is as good as none.
std::optional<InstallType> variable_install_type(const std::optional<std::string>& value) {
  if (value == "1") return InstallType::MACHINE;
  if (value == "0") return InstallType::USER;
  return std::nullopt;
}

}  // namespace

std::expected<InstallContext, ArgsError> parse_installer_args(
    std::string_view build_key, std::span<const NativeString> args,
    std::filesystem::path installer_path, const std::optional<std::string>& is_machine_variable,
    const UpdaterUidReader& read_updater_uid) {
  // An empty build key is rejected before any argument is read.
  if (build_key.empty()) return std::unexpected(ArgsError{ArgsError::EmptyBuildKey{}});

  Switches switches;
  for (const NativeString& native : args) {
    const std::optional<std::string> arg = native_to_utf8(native);
    // Fails on the first argument that will not convert, even if a later one would be malformed
    // too.
    if (!arg) return std::unexpected(ArgsError{ArgsError::NotUnicode{}});
    if (auto error = apply_argument(*arg, switches)) return std::unexpected(std::move(*error));
  }

  const std::optional<InstallType> from_variable = variable_install_type(is_machine_variable);
  // Example: "/InstallType:USER" with the variable "1" fails as InstallTypeConflict{USER,
  // MACHINE}. With the variable "true", the variable counts as unset and USER stands.
  if (switches.install_type && from_variable && *switches.install_type != *from_variable)
    return std::unexpected(
        ArgsError{ArgsError::InstallTypeConflict{*switches.install_type, *from_variable}});
  const std::optional<InstallType> install_type =
      from_variable ? from_variable : switches.install_type;
  // Neither a usable variable nor a switch leaves the run with no type, which is an error rather
  // than a default to USER.
  if (!install_type) return std::unexpected(ArgsError{ArgsError::MissingInstallType{}});

  InstallContext context;
  context.build_key = std::string(build_key);
  context.installer_path = std::move(installer_path);
  context.installer_data = std::move(switches.installer_data);
  context.channel_id = std::move(switches.channel_id);
  // The reader's result is stored as given, after the type is known, since the lookup depends on
  // it.
  context.updater_id = read_updater_uid(build_key, *install_type);
  context.install_type = *install_type;
  context.is_auto_update = switches.is_auto_update;
  context.omaha4 = switches.omaha4;
  return context;
}

}  // namespace vantile::installer
