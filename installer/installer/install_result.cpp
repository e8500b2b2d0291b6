/*
 * Builds what a failed run leaves for the updater: the ClientState key path, and a code and
 * localized message chosen by error kind. leaves_install_result decides whether anything is left
 * at all. The codes match process_exit_code, except that an already-running failure always gets
 * 1005 here. The omaha4 case never reaches the registry, because leaves_install_result turns it
 * away.
 */
#include "installer/installer/install_result.h"

#include <fmt/format.h>

#include "installer/i18n/lib.h"
#include "installer/installer/exit_code.h"

namespace vantile::installer {

using i18n::InstallMessage;
using i18n::localized_message;

std::string result_key_path(std::string_view build_key) {
  // Example: build key "Foo" gives "Software\FooUpdate\Update\ClientState\" followed by
  // kClientApplicationId, with no hive. The caller picks the hive from the install type.
  return fmt::format("Software\\{}Update\\Update\\ClientState\\{}", build_key, kClientApplicationId);
}

std::string long_form_message(std::string_view locale_key, std::uint32_t code) {
  return fmt::format("{} ({}: {}). {}", localized_message(locale_key, InstallMessage::UnknownError),
                     localized_message(locale_key, InstallMessage::ErrorCode), code,
                     localized_message(locale_key, InstallMessage::ReinstallHint));
}

InstallResultValues install_result_values(const InstallRunError& error, std::string_view locale_key) {
  const auto fixed = [&](std::uint32_t code, InstallMessage message) {
    return InstallResultValues{code, std::string(localized_message(locale_key, message))};
  };
  // The updater reads the same codes as the process exit codes.
  if (error.get_if<InstallRunError::InsufficientDiskSpace>())
    return fixed(kExitDiskFull, InstallMessage::DiskFull);
  if (error.get_if<InstallRunError::InstallerRunning>())
    return fixed(kExitAlreadyRunning, InstallMessage::AlreadyRunning);
  if (error.get_if<InstallRunError::ExtractionFailed>())
    return fixed(kExitExtractFailed, InstallMessage::ExtractFailed);
  const auto* client = error.get_if<InstallRunError::ClientInstallFailed>();
  // Kinds with no fixed code, such as Io, InvalidContext or MutexAcquire, fall to code 1 and, like
  // client failures, get the long form with that code.
  const std::uint32_t code = client ? client->status : kExitFailure;
  return InstallResultValues{code, long_form_message(locale_key, code)};
}

bool leaves_install_result(const InstallRunError& error) noexcept {
  const auto* running = error.get_if<InstallRunError::InstallerRunning>();
  // Every kind other than InstallerRunning leaves values, whatever its content.
  return running == nullptr || !running->omaha4;
}

}  // namespace vantile::installer
