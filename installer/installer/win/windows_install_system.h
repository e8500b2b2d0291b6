/*
 * Declares the Windows implementation of InstallSystem, the interface through which the install
 * run reaches the machine. Every member is an override of that interface. The class is final and
 * holds no data of its own.
 */
#pragma once

// The install run's seam over the real system: the trace ingestor, known
// folders, GetDiskFreeSpaceExW, the named mutex, files, child processes and
// the registry's 32-bit view.

#include "installer/installer/install_system.h"

namespace vantile::installer {

// WindowsEntrySystem::run_install constructs one of these on its stack for each install run.
class WindowsInstallSystem final : public InstallSystem {
 public:
  std::expected<std::filesystem::path, std::string> temp_directory() override;
  std::expected<std::unique_ptr<TraceCapture>, std::string> start_trace_capture(
      const std::filesystem::path& folder) override;
  std::expected<std::filesystem::path, std::string> base_known_folder(InstallType type) override;
  // Returns the free bytes the current user may use at the folder, or nullopt when the system
  // cannot report them.
  std::optional<std::uint64_t> available_bytes(const std::filesystem::path& folder) override;
  std::expected<NamedMutexGuard, NamedMutexError> acquire_mutex(std::string_view name,
                                                                MutexTimeout timeout) override;
  bool has_file_information(const std::filesystem::path& path) override;
  std::optional<FileAttributeTag> query_file_attribute_tag(const std::filesystem::path& path) override;
  // Success carries the command's status unchanged; the error carries the text of a system error
  // from launching the command.
  std::expected<std::uint32_t, std::string> run_command(const Command& command) override;
  std::expected<void, std::string> create_directories(const std::filesystem::path& path) override;
  std::expected<std::string, std::string> read_registry_string(InstallType hive, std::string_view key,
                                                               std::string_view name) override;
  std::expected<void, std::string> write_registry_dword(InstallType hive, std::string_view key,
                                                        std::string_view name, std::uint32_t value) override;
  std::expected<void, std::string> write_registry_string(InstallType hive, std::string_view key,
                                                         std::string_view name, std::string_view text) override;
  std::string user_ui_locale() override;
};

}  // namespace vantile::installer
