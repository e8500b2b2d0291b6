/*
 * Maps a failed run's error kind to the process exit code, checked in a fixed order, with 1 for
 * kinds that have no code of their own.
 */
#include "installer/installer/exit_code.h"

namespace vantile::installer {

std::uint32_t process_exit_code(const InstallRunError& error) noexcept {
  if (error.get_if<InstallRunError::InsufficientDiskSpace>()) return kExitDiskFull;
  if (const auto* running = error.get_if<InstallRunError::InstallerRunning>())
    return running->omaha4 ? kExitInstallAlreadyRunning : kExitAlreadyRunning;
  if (error.get_if<InstallRunError::ExtractionFailed>()) return kExitExtractFailed;
  // The client's status passes through unchanged.
  if (const auto* client = error.get_if<InstallRunError::ClientInstallFailed>()) return client->status;
  return kExitFailure;
}

}  // namespace vantile::installer
