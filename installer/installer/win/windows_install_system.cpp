/*
 * Implements InstallSystem over Windows. Each member forwards to a system call or an installer
 * helper and converts its failure into the interface's form, which is mostly one line of text.
 * Registry members map the install type to its hive before calling the shared registry helpers.
 * File checks and directory creation go through the logging library's system file system. Trace
 * capture wraps a started ingestor in an object whose lifetime keeps that ingestor alive.
 */
#include "installer/installer/win/windows_install_system.h"

#include <windows.h>
#include <shlobj.h>

#include "installer/i18n/user_ui_locale.h"
#include "installer/installer/win/child_process.h"
#include "installer/installer/win/file_attribute_query.h"
#include "installer/installer/win/named_mutex.h"
#include "installer/installer/win/registry_values.h"
#include "installer/installer/win/temp_directory.h"
#include "installer/logging/vantile_trace_ingestor/trace_ingestor.h"
#include "installer/logging/writer/log_file_system.h"
#include "vantile/win/known_folder.h"
#include "vantile/win/os_error.h"
#include "vantile/win/wide_string.h"

namespace vantile::installer {

namespace {

// Owns a started ingestor for as long as the caller holds the returned capture, which ties the
// ingestor's lifetime to that pointer. It defines no methods of its own.
class RunningTraceIngestor final : public TraceCapture {
 public:
  explicit RunningTraceIngestor(logging::TraceIngestor ingestor) : ingestor_(std::move(ingestor)) {}

 private:
  logging::TraceIngestor ingestor_;
};

}  // namespace

std::expected<std::filesystem::path, std::string> WindowsInstallSystem::temp_directory() {
  return installer::temp_directory();
}

std::expected<std::unique_ptr<TraceCapture>, std::string> WindowsInstallSystem::start_trace_capture(
    const std::filesystem::path& folder) {
  auto ingestor = logging::TraceIngestor::start(folder);
  // A failed start is reported by its display text, and no capture object is made.
  if (!ingestor) return std::unexpected(ingestor.error().display_text());
  return std::make_unique<RunningTraceIngestor>(std::move(*ingestor));
}

std::expected<std::filesystem::path, std::string> WindowsInstallSystem::base_known_folder(InstallType type) {
  // A machine install goes under the 32-bit Program Files folder; any other install goes under the
  // user's roaming application data.
  return win::known_folder_path(type == InstallType::MACHINE ? FOLDERID_ProgramFilesX86 : FOLDERID_RoamingAppData);
}

std::optional<std::uint64_t> WindowsInstallSystem::available_bytes(const std::filesystem::path& folder) {
  // Only the bytes this user may use: quotas count, the volume's total does not.
  ULARGE_INTEGER available{};
  // Total and total-free sizes are not requested, and any failure of the call gives nullopt rather
  // than an error text.
  if (!::GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) return std::nullopt;
  return available.QuadPart;
}

std::expected<NamedMutexGuard, NamedMutexError> WindowsInstallSystem::acquire_mutex(std::string_view name,
                                                                                    MutexTimeout timeout) {
  // The name is converted to a wide string. The guard and the errors come straight from
  // NamedMutex::acquire.
  return NamedMutex::acquire(win::to_wide(name), timeout);
}

bool WindowsInstallSystem::has_file_information(const std::filesystem::path& path) {
  return logging::system_log_file_system().exists(path);
}

std::optional<FileAttributeTag> WindowsInstallSystem::query_file_attribute_tag(const std::filesystem::path& path) {
  return installer::query_file_attribute_tag(path);
}

std::expected<std::uint32_t, std::string> WindowsInstallSystem::run_command(const Command& command) {
  const auto status = run_command_status(command);
  // A launch failure carries a system error code, which becomes its text. Otherwise the status is
  // returned unchanged, so a nonzero status is not an error at this level.
  if (!status) return std::unexpected(win::os_error_text(status.error()));
  return *status;
}

std::expected<void, std::string> WindowsInstallSystem::create_directories(const std::filesystem::path& path) {
  auto created = logging::system_log_file_system().create_directories(path);
  // Only the error's text field is kept.
  if (!created) return std::unexpected(std::move(created.error().text));
  return {};
}

std::expected<std::string, std::string> WindowsInstallSystem::read_registry_string(InstallType hive,
                                                                                   std::string_view key,
                                                                                   std::string_view name) {
  return installer::read_registry_string(install_type_root(hive), key, name);
}

std::expected<void, std::string> WindowsInstallSystem::write_registry_dword(InstallType hive, std::string_view key,
                                                                            std::string_view name,
                                                                            std::uint32_t value) {
  return installer::write_registry_dword(install_type_root(hive), key, name, value);
}

std::expected<void, std::string> WindowsInstallSystem::write_registry_string(InstallType hive, std::string_view key,
                                                                             std::string_view name,
                                                                             std::string_view text) {
  return installer::write_registry_string(install_type_root(hive), key, name, text);
}

std::string WindowsInstallSystem::user_ui_locale() { return i18n::user_ui_locale(); }

}  // namespace vantile::installer
