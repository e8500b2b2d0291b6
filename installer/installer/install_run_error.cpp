/*
 * Renders an InstallRunError as one line of text. display_text visits the variant with
 * DisplayText, which has one overload per kind, and both child-process kinds word their status
 * through exit_status_text.
 */
#include "installer/installer/install_run_error.h"

#include <fmt/format.h>

namespace vantile::installer {

namespace {

// std::visit needs an overload for every alternative, so a kind added to the variant without one
// here fails to compile.
struct DisplayText {
  std::string operator()(const InstallRunError::InvalidArguments& e) const {
    return fmt::format("failed to parse arguments: {}", e.error.display_text());
  }
  std::string operator()(const InstallRunError::Io& e) const {
    return fmt::format("{}: {}", e.context, e.error);
  }
  std::string operator()(const InstallRunError::MutexAcquire& e) const {
    return fmt::format("failed to acquire installer mutex: {}", e.text);
  }
  std::string operator()(const InstallRunError::InvalidContext& e) const {
    return fmt::format("invalid install context: {}", e.text);
  }
  std::string operator()(const InstallRunError::InsufficientDiskSpace& e) const {
    return fmt::format("insufficient disk space at {}: {} bytes available, {} required", e.path,
                       e.available, e.required);
  }
  std::string operator()(const InstallRunError::InstallerRunning& e) const {
    // fmt prints the flag as "true" or "false".
    return fmt::format("another installer is already running (omaha4={})", e.omaha4);
  }
  std::string operator()(const InstallRunError::ExtractionFailed& e) const {
    return fmt::format("failed to extract application archive: {} exited with {}", e.unzipper,
                       exit_status_text(e.status));
  }
  std::string operator()(const InstallRunError::ClientInstallFailed& e) const {
    return fmt::format("Vantile install failed: {} exited with {}", e.installer,
                       exit_status_text(e.status));
  }
};

}  // namespace

std::string InstallRunError::display_text() const { return std::visit(DisplayText{}, variant); }

std::string exit_status_text(std::uint32_t status) {
  // Example: 3 gives "exit code: 3", while 0x80000000 has the top bit set and gives "0x80000000".
  if (status & 0x80000000u) return fmt::format("0x{:x}", status);
  return fmt::format("exit code: {}", status);
}

}  // namespace vantile::installer
