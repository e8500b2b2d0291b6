#pragma once

// One install, on the calling thread: trace capture, base folder and free
// space, the installer mutex, extraction of the application archive by the
// extractor beside the installer, the install folder, then the client's own
// installer with a fixed command line. A failure leaves the updater's result
// values in the registry before the run returns. Every step is logged
// through LOGGER (module "installer::windows").

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "installer/installer/install_context.h"
#include "installer/installer/install_run_error.h"
#include "installer/installer/install_system.h"

namespace vantile::installer {

inline constexpr std::uint64_t kRequiredFreeBytes = 1'048'576'000;
// The client installer's exit code for success; every other code, 0
// included, is a failure.
inline constexpr std::uint32_t kClientInstallSuccess = 3;
inline constexpr std::string_view kInstallerMutexPrefix = "NSIS_INSTALL_MUTEX_";

// Runs the install. The trace capture runs from the first step to the end;
// it is stopped before the installer mutex, held in the context from the
// mutex step on, is released.
std::expected<void, InstallRunError> run_install(InstallContext context, InstallSystem& system);

// Program Files (x86) for MACHINE, Roaming AppData for USER; InvalidContext
// "failed to get {Program Files|AppData} known folder path: ..." when the
// system cannot name it.
std::expected<std::filesystem::path, InstallRunError> install_base_folder(InstallType type,
                                                                          InstallSystem& system);

// The base folder's "{build key}\Client" (MACHINE) or "{build key}\bin"
// (USER); the known-folder failure's text otherwise.
std::expected<std::filesystem::path, std::string> resolve_install_dir(InstallType type, std::string_view build_key,
                                                                      InstallSystem& system);

// "NSIS_INSTALL_MUTEX_{build key}", taken with a zero wait: any mutex of
// that name that exists already means another installer. That failure is
// InstallerRunning with omaha4 clear (the run fills it in).
std::expected<NamedMutexGuard, InstallRunError> acquire_installer_mutex(std::string_view build_key,
                                                                        InstallSystem& system);

// Writes InstallerResult, InstallerError and InstallerResultUIString for the
// failure, unless the failure is the client's and the client installer left
// a non-empty InstallerResultUIString of its own. Failed writes are logged
// and do not stop the others; nothing is reported to the caller.
void write_install_result(const InstallRunError& error, InstallType type, std::string_view build_key,
                          InstallSystem& system);

}  // namespace vantile::installer
