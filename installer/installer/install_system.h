#pragma once

// What the install run asks of the system, as one seam: the Windows
// implementation (win/windows_install_system.h) makes the real calls; tests
// pass a scripted one. Every failure comes back as its display text.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "installer/installer/command.h"
#include "installer/installer/executable_path.h"
#include "installer/installer/install_type.h"
#include "installer/installer/named_mutex_error.h"
#include "installer/installer/named_mutex_guard.h"

namespace vantile::installer {

// The running trace capture; destroying it stops the capture and finishes
// its file.
class TraceCapture {
 public:
  virtual ~TraceCapture() = default;
};

class InstallSystem {
 public:
  virtual ~InstallSystem() = default;

  virtual std::expected<std::filesystem::path, std::string> temp_directory() = 0;
  // The trace channel with the bootstrap, writing into folder.
  virtual std::expected<std::unique_ptr<TraceCapture>, std::string> start_trace_capture(
      const std::filesystem::path& folder) = 0;
  // The known folder installs of this type go below: Program Files (x86) or
  // Roaming AppData.
  virtual std::expected<std::filesystem::path, std::string> base_known_folder(InstallType type) = 0;
  // Bytes available to this user on the folder's volume; nullopt when the
  // system cannot tell.
  virtual std::optional<std::uint64_t> available_bytes(const std::filesystem::path& folder) = 0;
  virtual std::expected<NamedMutexGuard, NamedMutexError> acquire_mutex(std::string_view name,
                                                                        MutexTimeout timeout) = 0;
  // Whether the entry's file information can be read (it exists and is
  // accessible).
  virtual bool has_file_information(const std::filesystem::path& path) = 0;
  virtual std::optional<FileAttributeTag> query_file_attribute_tag(const std::filesystem::path& path) = 0;
  // Runs the command to completion: its exit code, or why it did not start.
  virtual std::expected<std::uint32_t, std::string> run_command(const Command& command) = 0;
  virtual std::expected<void, std::string> create_directories(const std::filesystem::path& path) = 0;

  // The updater's values, in the 32-bit view of the install type's hive;
  // errors as the registry functions word them.
  virtual std::expected<std::string, std::string> read_registry_string(InstallType hive, std::string_view key,
                                                                       std::string_view name) = 0;
  virtual std::expected<void, std::string> write_registry_dword(InstallType hive, std::string_view key,
                                                                std::string_view name, std::uint32_t value) = 0;
  virtual std::expected<void, std::string> write_registry_string(InstallType hive, std::string_view key,
                                                                 std::string_view name, std::string_view text) = 0;

  // The user's interface locale name, such as "en-US".
  virtual std::string user_ui_locale() = 0;
};

}  // namespace vantile::installer
