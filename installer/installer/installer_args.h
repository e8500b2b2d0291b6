#pragma once

// The installer's command line and environment, turned into its install
// context. Parsing touches no file and logs nothing.

#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "installer/installer/args_error.h"
#include "installer/installer/install_context.h"
#include "installer/installer/native_string.h"

namespace vantile::installer {

// Reads the updater id for a build key and install type; nothing when there
// is none. read_updater_uid (win/updater_uid.h) is the registry's.
using UpdaterUidReader =
    std::function<std::optional<std::string>(std::string_view build_key, InstallType type)>;

// args excludes the program name. is_machine_variable is the value of
// VantileUpdateIsMachine, absent when it is not set or not valid Unicode.
// Switches match exactly and case-sensitively; a later switch replaces an
// earlier one; the first bad argument ends the walk with its error.
std::expected<InstallContext, ArgsError> parse_installer_args(
    std::string_view build_key, std::span<const NativeString> args,
    std::filesystem::path installer_path, const std::optional<std::string>& is_machine_variable,
    const UpdaterUidReader& read_updater_uid);

}  // namespace vantile::installer
