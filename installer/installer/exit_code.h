#pragma once

// The installer's process exit codes: what the updater service or the
// bootstrap that started it reads as the outcome.

#include <cstdint>

#include "installer/installer/install_run_error.h"

namespace vantile::installer {

inline constexpr std::uint32_t kExitSuccess = 0;
inline constexpr std::uint32_t kExitFailure = 1;
inline constexpr std::uint32_t kExitDiskFull = 1003;
inline constexpr std::uint32_t kExitAlreadyRunning = 1005;
inline constexpr std::uint32_t kExitExtractFailed = 1006;
// ERROR_INSTALL_ALREADY_RUNNING, which an updater that passed "/Omaha4"
// knows to retry later.
inline constexpr std::uint32_t kExitInstallAlreadyRunning = 1618;

// The exit code of a failed run: the client installer's own code when its
// install failed, a fixed code for the installer's own failure kinds, 1 for
// everything else.
std::uint32_t process_exit_code(const InstallRunError& error) noexcept;

}  // namespace vantile::installer
