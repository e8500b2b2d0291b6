#pragma once

// The result values a failed install leaves for the updater service under
// the client's ClientState key: InstallerResult = 1, InstallerError = the
// code, InstallerResultUIString = a message in the user's language.

#include <cstdint>
#include <string>
#include <string_view>

#include "installer/installer/install_run_error.h"

namespace vantile::installer {

// The application id under which the updater knows the client.
inline constexpr std::string_view kClientApplicationId = "{6F1A9D42-7B3E-4C85-A2D0-9E5B31C7F864}";

inline constexpr std::string_view kInstallerResultValue = "InstallerResult";
inline constexpr std::string_view kInstallerErrorValue = "InstallerError";
inline constexpr std::string_view kInstallerResultUIStringValue = "InstallerResultUIString";

// "Software\{build key}Update\Update\ClientState\{application id}", without
// a root.
std::string result_key_path(std::string_view build_key);

struct InstallResultValues {
  std::uint32_t error_code = 1;
  std::string message;  // InstallerResultUIString
};

// Disk full, already running and extraction failures get their own code and
// message; a failed client install passes on the client's code; everything
// else is code 1. Those last two carry the long form.
InstallResultValues install_result_values(const InstallRunError& error, std::string_view locale_key);

// "<UnknownError> (<ErrorCode>: <code>). <ReinstallHint>" in the locale.
std::string long_form_message(std::string_view locale_key, std::uint32_t code);

// False only for an installer already running when the updater passed
// "/Omaha4": that updater retries by itself and wants no result left.
bool leaves_install_result(const InstallRunError& error) noexcept;

}  // namespace vantile::installer
