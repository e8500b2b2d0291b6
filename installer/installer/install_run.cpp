/*
 * Drives one install entirely through the InstallSystem seam. run_install starts a trace capture,
 * then install_steps resolves the base folder, checks free space, takes the named installer mutex
 * into the context, extracts the archive when one is present and runs the client installer. The
 * first failing step returns its InstallRunError and skips the rest. On failure, the updater's
 * registry values are written unless leaves_install_result refuses. The capture is then stopped
 * before the mutex guard is dropped.
 */
#include "installer/installer/install_run.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <vector>

#include "installer/i18n/locale.h"
#include "installer/installer/argument_list_text.h"
#include "installer/installer/install_result.h"
#include "installer/installer/native_string.h"
#include "installer/installer/product_names.h"
#include "vantile/events/log.h"

namespace vantile::installer {

namespace {

using events::kv;

constexpr std::string_view kLogModule = "installer::windows";

// Takes any InstallRunError kind by value and moves it into the error, so callers pass
// temporaries.
std::unexpected<InstallRunError> failure(auto kind) { return std::unexpected(InstallRunError{std::move(kind)}); }

std::unexpected<InstallRunError> invalid_path(const ExecutablePathError& error) {
  return failure(InstallRunError::InvalidContext{error.display_text()});
}

// Used only to word the known-folder failure; every type other than MACHINE reads as AppData.
std::string_view base_folder_name(InstallType type) {
  return type == InstallType::MACHINE ? "Program Files" : "AppData";
}

// A missing temp directory is folded into the same error as a failed capture start, so both are
// logged once and the install goes on without a trace. nullptr stands for "no capture". The
// capture writes into the temp folder's build-key subfolder.
std::unique_ptr<TraceCapture> start_trace_capture(std::string_view build_key, InstallSystem& system) {
  const auto temp = system.temp_directory();
  auto capture = temp ? system.start_trace_capture(*temp / build_key)
                      : std::expected<std::unique_ptr<TraceCapture>, std::string>(std::unexpect, temp.error());
  if (!capture) {
    VANTILE_LOG(Error, kLogModule, "failed to start trace ingestor", kv("error", capture.error()));
    return nullptr;
  }
  return std::move(*capture);
}

std::expected<void, InstallRunError> check_free_space(const std::filesystem::path& base_folder,
                                                      InstallSystem& system) {
  // A volume the system cannot measure is not held against the install.
  const std::optional<std::uint64_t> available = system.available_bytes(base_folder);
  // The comparison is strict: exactly 1,048,576,000 bytes passes, while 524,288,000 available
  // fails with InsufficientDiskSpace carrying both numbers and the base folder.
  if (available && *available < kRequiredFreeBytes)
    return failure(InstallRunError::InsufficientDiskSpace{*available, kRequiredFreeBytes, path_text(base_folder)});
  return {};
}

FileAttributeQuery attribute_query(InstallSystem& system) {
  // The lambda holds system by reference, so it must not be called after system is gone.
  return [&system](const std::filesystem::path& path) { return system.query_file_attribute_tag(path); };
}

std::expected<void, InstallRunError> extract_application(const std::filesystem::path& installer_folder,
                                                         InstallSystem& system) {
  // Archive, extractor and extraction target all sit in the installer's own folder, the same
  // folder install_client later reads the client executable from.
  const std::filesystem::path archive = installer_folder / application_archive_name();
  // An installer shipped without the archive has its application in place
  // already.
  if (!system.has_file_information(archive)) return {};

  const std::filesystem::path unzipper = installer_folder / unzipper_file_name();
  const std::string unzipper_text = path_text(unzipper);
  const std::string archive_text = path_text(archive);
  const std::string target_text = path_text(installer_folder);
  VANTILE_LOG(Info, kLogModule, "extracting application archive", kv("unzipper", unzipper_text),
              kv("archive", archive_text), kv("target", target_text));

  auto command = checked_command(unzipper, attribute_query(system));
  // A path checked_command rejects becomes InvalidContext with that error's display text.
  if (!command) return invalid_path(command.error());
  // The extractor only writes below its working directory.
  command->arg("--archive").arg(archive_text).arg("--target").arg(target_text).current_dir(installer_folder);

  // There are two failure forms: an error means the extractor never ran (Io), while a completed
  // run with a non-zero exit becomes ExtractionFailed carrying the status.
  const auto status = system.run_command(*command);
  if (!status) return failure(InstallRunError::Io{"failed to run unzipper", status.error()});
  // Only 0 counts as success for the extractor, unlike the client installer, which must return 3.
  if (*status != 0) {
    const std::string status_text = exit_status_text(*status);
    VANTILE_LOG(Error, kLogModule, "unzipper failed", kv("path", unzipper_text), kv("status", status_text));
    return failure(InstallRunError::ExtractionFailed{*status, unzipper_text});
  }
  VANTILE_LOG(Info, kLogModule, "extraction completed successfully");
  return {};
}

std::vector<std::string> client_install_arguments(const InstallContext& context,
                                                  const std::filesystem::path& install_dir) {
  // Example: a USER, auto-update run with no options gives "/install /InstallType:USER
  // /InstallDir:<dir> /KillEveryone:YES /IsAutoUpdate:YES". The optional switches are appended
  // after these, in this order.
  std::vector<std::string> args = {
      "/install",
      fmt::format("/InstallType:{}", display_text(context.install_type)),
      fmt::format("/InstallDir:{}", path_text(install_dir)),
      "/KillEveryone:YES",
      fmt::format("/IsAutoUpdate:{}", context.is_auto_update ? "YES" : "NO"),
  };
  if (context.omaha4) args.emplace_back("/Omaha4");
  // Present but empty still goes through: the client tells "given empty"
  // from "not given".
  if (context.installer_data) args.push_back("/InstallerData:" + *context.installer_data);
  // Like installer data, an engaged but empty channel id still yields "/ChannelId:".
  if (context.channel_id) args.push_back("/ChannelId:" + *context.channel_id);
  return args;
}

std::expected<void, InstallRunError> install_client(const InstallContext& context,
                                                    const std::filesystem::path& installer_folder,
                                                    InstallSystem& system) {
  // Example: build key "Foo" runs <installer folder>\app\Foo.exe.
  const std::filesystem::path client = installer_folder / "app" / (context.build_key + ".exe");
  // The known folder is asked for again here rather than taken over from install_steps. A failure
  // at this point is worded as an install-directory failure.
  const auto install_dir = resolve_install_dir(context.install_type, context.build_key, system);
  if (!install_dir)
    return failure(InstallRunError::InvalidContext{"failed to resolve install directory: " + install_dir.error()});
  // The install directory must exist before the client starts; a failure stops the run before the
  // client is launched.
  if (auto created = system.create_directories(*install_dir); !created)
    return failure(InstallRunError::Io{"failed to create install directory", created.error()});

  const std::vector<std::string> args = client_install_arguments(context, *install_dir);
  const std::string client_text = path_text(client);
  const std::string args_text = argument_list_text(args);
  VANTILE_LOG(Info, kLogModule, "running Vantile install", kv("path", client_text), kv("args", args_text));

  auto command = checked_command(client, attribute_query(system));
  if (!command) return invalid_path(command.error());
  for (const std::string& arg : args) command->arg(arg);

  const auto status = system.run_command(*command);
  if (!status) return failure(InstallRunError::Io{"failed to run Vantile install command", status.error()});
  const std::string status_text = exit_status_text(*status);
  VANTILE_LOG(Info, kLogModule, "Vantile install command finished", kv("path", client_text),
              kv("status", status_text));
  // Success is exactly kClientInstallSuccess (3). An exit of 0 becomes ClientInstallFailed with
  // status 0.
  if (*status == kClientInstallSuccess) return {};
  VANTILE_LOG(Error, kLogModule, "Vantile install failed", kv("path", client_text), kv("status", status_text));
  return failure(InstallRunError::ClientInstallFailed{*status, client_text});
}

// Everything between starting the trace capture and leaving the result
// values: base folder and free space, mutex, extraction, client install.
std::expected<void, InstallRunError> install_steps(InstallContext& context, InstallSystem& system) {
  const auto base_folder = install_base_folder(context.install_type, system);
  // Already an InvalidContext from install_base_folder, so it is passed through as it is.
  if (!base_folder) return std::unexpected(base_folder.error());
  // Free space is checked before the mutex, so a full disk fails without taking the mutex.
  if (auto space = check_free_space(*base_folder, system); !space) return space;

  auto guard = acquire_installer_mutex(context.build_key, system);
  if (!guard) {
    // acquire_installer_mutex always reports omaha4 as false; the context's flag is copied in
    // here. That lets process_exit_code choose 1618 and lets leaves_install_result skip the
    // registry for an updater that passed /Omaha4.
    if (auto* running = std::get_if<InstallRunError::InstallerRunning>(&guard.error().variant))
      running->omaha4 = context.omaha4;
    return std::unexpected(std::move(guard.error()));
  }
  context.mutex_guard.reset();
  // Holding the guard in the context keeps the mutex taken after install_steps returns, so
  // run_install controls when it is released.
  context.mutex_guard.emplace(std::move(*guard));

  const std::filesystem::path installer_folder = context.installer_path.parent_path();
  // Example: a bare installer path "setup.exe" has an empty parent, so it fails here rather than
  // later resolving the extractor and client against the working directory.
  if (installer_folder.empty())
    return failure(InstallRunError::InvalidContext{"installer path has no parent directory: " +
                                                   path_text(context.installer_path)});

  // Extraction must come first, because the client executable is read from the folder the archive
  // is extracted into.
  if (auto extracted = extract_application(installer_folder, system); !extracted) return extracted;
  return install_client(context, installer_folder, system);
}

}  // namespace

std::expected<std::filesystem::path, InstallRunError> install_base_folder(InstallType type,
                                                                          InstallSystem& system) {
  // Wraps the system's text into InvalidContext, naming the folder kind in the message.
  auto folder = system.base_known_folder(type);
  if (!folder)
    return failure(InstallRunError::InvalidContext{
        fmt::format("failed to get {} known folder path: {}", base_folder_name(type), folder.error())});
  return std::move(*folder);
}

std::expected<std::filesystem::path, std::string> resolve_install_dir(InstallType type, std::string_view build_key,
                                                                      InstallSystem& system) {
  auto base = system.base_known_folder(type);
  if (!base) return std::unexpected(std::move(base.error()));
  // Example: MACHINE, key "Foo" and base "C:\Program Files (x86)" give "C:\Program Files
  // (x86)\Foo\Client"; USER gives "<AppData>\Foo\bin".
  return *base / build_key / (type == InstallType::MACHINE ? "Client" : "bin");
}

std::expected<NamedMutexGuard, InstallRunError> acquire_installer_mutex(std::string_view build_key,
                                                                        InstallSystem& system) {
  // Example: build key "Foo" gives the mutex name "NSIS_INSTALL_MUTEX_Foo".
  const std::string name = std::string(kInstallerMutexPrefix) + std::string(build_key);
  auto guard = system.acquire_mutex(name, MutexTimeout{0, 0});
  if (guard) return std::move(*guard);
  const auto& kind = guard.error().variant;
  // Both AlreadyExists and TimedOut mean someone else holds the name. Any other mutex error is
  // reported as MutexAcquire and does not count as another installer running.
  if (std::holds_alternative<NamedMutexError::AlreadyExists>(kind) ||
      std::holds_alternative<NamedMutexError::TimedOut>(kind))
    return failure(InstallRunError::InstallerRunning{false});
  return failure(InstallRunError::MutexAcquire{guard.error().display_text()});
}

void write_install_result(const InstallRunError& error, InstallType type, std::string_view build_key,
                          InstallSystem& system) {
  const std::string key = result_key_path(build_key);
  // The message locale comes from the user's interface locale through select_locale. The values
  // are computed even when the client's own text will cause an early return.
  const InstallResultValues values = install_result_values(error, i18n::select_locale(system.user_ui_locale()));

  // Only for client failures is the existing text consulted. A read error or an empty string lets
  // this installer write its own values.
  if (error.get_if<InstallRunError::ClientInstallFailed>()) {
    // The client's installer may have explained its failure better itself.
    const auto own = system.read_registry_string(type, key, kInstallerResultUIStringValue);
    if (own && !own->empty()) return;
  }

  // The three writes are independent: each failure is logged and the next is still attempted, and
  // the closing info log is written even if some writes failed.
  if (auto written = system.write_registry_dword(type, key, kInstallerResultValue, 1); !written)
    VANTILE_LOG(Error, kLogModule, "failed to write InstallerResult registry value", kv("key", key),
                kv("error", written.error()));
  if (auto written = system.write_registry_dword(type, key, kInstallerErrorValue, values.error_code); !written)
    VANTILE_LOG(Error, kLogModule, "failed to write InstallerError registry value", kv("key", key),
                kv("error", written.error()));
  if (auto written = system.write_registry_string(type, key, kInstallerResultUIStringValue, values.message);
      !written)
    VANTILE_LOG(Error, kLogModule, "failed to write InstallerResultUIString registry value", kv("key", key),
                kv("error", written.error()));
  VANTILE_LOG(Info, kLogModule, "wrote install error to registry", kv("key", key), kv("code", values.error_code));
}

std::expected<void, InstallRunError> run_install(InstallContext context, InstallSystem& system) {
  // Started before any step so that the capture spans the whole run, registry writes included. A
  // null capture needs no special handling, since reset on null does nothing.
  std::unique_ptr<TraceCapture> trace_capture = start_trace_capture(context.build_key, system);

  // The context is passed by reference so that install_steps can store the mutex guard in it.
  auto result = install_steps(context, system);
  if (!result && leaves_install_result(result.error()))
    write_install_result(result.error(), context.install_type, context.build_key, system);

  // Trace records that arrive while the result values are written are still
  // captured; the mutex goes only after the capture has stopped.
  trace_capture.reset();
  context.mutex_guard.reset();
  // Returns the step's error unchanged; writing the registry values never alters the result.
  return result;
}

}  // namespace vantile::installer
