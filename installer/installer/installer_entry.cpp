#include "installer/installer/installer_entry.h"

#include <fmt/format.h>

#include <exception>
#include <new>

#include "installer/installer/console_lines.h"
#include "installer/installer/exit_code.h"
#include "installer/installer/installer_args.h"
#include "installer/installer/log_patterns.h"
#include "installer/logging/drain/installer_logging.h"
#include "vantile/events/log.h"

namespace vantile::installer {

namespace {

constexpr std::string_view kIsMachineVariable = "VantileUpdateIsMachine";

std::uint32_t fail(const InstallRunError& error) {
  print_error_line(fmt::format("Error: {}", error.display_text()));
  return process_exit_code(error);
}

// The run with the installer logger in this thread's slot, or with the slot
// empty (records go to the default event logger) when the log cannot be set
// up. Returns once the log drain has ended and the log file is final.
std::expected<void, InstallRunError> run_with_installer_log(const std::filesystem::path& log_folder,
                                                            InstallContext context, EntrySystem& system) {
  auto logging = logging::init_installer_logging(log_folder, logging::kInstallerLogFilterLevel, nullptr);
  if (!logging) {
    print_error_line(fmt::format("Warning: failed to initialize logging: {}", logging.error().display_text()));
    return system.run_install(std::move(context));
  }
  // Leaving this function drops the guard first, which ends the drain thread
  // and finalizes the file, then the root logger.
  return events::LOGGER.scope(&itl::CopierRegistry::current_thread, logging->logger,
                              [&] { return system.run_install(std::move(context)); });
}

// What escaped the upload step, in a few words.
const char* failure_text(const std::exception_ptr& failure) noexcept {
  try {
    std::rethrow_exception(failure);
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "unknown error";
  }
}

// Pruning and upload are best effort: whatever escapes them is one warning,
// and the run keeps its own exit code and lines.
void prune_and_upload_logs(EntrySystem& system, const std::filesystem::path& log_folder,
                           std::string_view updater_id, std::string_view pattern) noexcept {
  try {
    system.prune_and_upload_logs(log_folder, updater_id, pattern);
  } catch (...) {
    try {
      print_error_line(
          fmt::format("Warning: failed to upload logs: {}", failure_text(std::current_exception())));
    } catch (...) {
      // Not even the warning fits: the exit code still has to be returned.
    }
  }
}

}  // namespace

std::uint32_t installer_main(std::string_view build_key, EntrySystem& system) {
  const auto temp = system.temp_directory();
  if (!temp) return fail(InstallRunError{InstallRunError::Io{"failed to get temporary directory", temp.error()}});
  const std::filesystem::path log_folder = *temp / build_key;
  print_line(fmt::format("Logging to folder: {}", path_text(log_folder)));

  const auto executable = system.executable_path();
  if (!executable)
    return fail(InstallRunError{InstallRunError::Io{"failed to get current executable path", executable.error()}});

  const std::vector<NativeString> args = system.arguments();
  auto context = parse_installer_args(
      build_key, args, *executable, system.environment_variable(kIsMachineVariable),
      [&system](std::string_view key, InstallType type) { return system.read_updater_uid(key, type); });
  if (!context) return fail(InstallRunError{InstallRunError::InvalidArguments{context.error()}});

  const std::string updater_id = context->updater_id.value_or("unknown");
  const auto outcome = run_with_installer_log(log_folder, std::move(*context), system);

  // Both families go up whatever the outcome; the installer log finished
  // just now is among them.
  print_line(fmt::format("Uploading using the updater id: {}", updater_id));
  prune_and_upload_logs(system, log_folder, updater_id, kInstallerLogPattern);
  prune_and_upload_logs(system, log_folder, updater_id, kTraceLogPattern);

  if (!outcome) return fail(outcome.error());
  return kExitSuccess;
}

}  // namespace vantile::installer
