#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "installer/logging/writer/log_file_system.h"

namespace vantile::logging::testing {

// The system's files, with randomness and time a test can fix, failures it
// can inject, and a record of what was created and renamed, in order.
class ScriptedFileSystem final : public LogFileSystem {
 public:
  std::expected<void, IoError> create_directories(const std::filesystem::path& folder) override;
  std::expected<std::unique_ptr<LogFile>, IoError> create_new(const std::filesystem::path& path) override;
  bool exists(const std::filesystem::path& path) override;
  std::expected<void, IoError> rename_replacing(const std::filesystem::path& from,
                                                const std::filesystem::path& to) override;
  std::array<std::uint8_t, 2> random_pair() override;
  std::uint64_t unix_seconds_now() override;

  // Taken one per file created; the system's randomness when empty.
  std::deque<std::array<std::uint8_t, 2>> randoms;
  std::optional<std::uint64_t> fixed_time;

  // Failures to inject: the next n creations / writes / cuts / renames fail.
  int failing_creations = 0;
  int failing_writes = 0;
  int failing_truncations = 0;
  int failing_renames = 0;
  // How many bytes a failing write puts down before it fails, as a full disk
  // does.
  std::size_t failed_write_keeps = 0;

  std::vector<std::filesystem::path> created;                                    // every path opened
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> renamed;  // done renames

  static IoError injected_error() { return IoError{"injected failure (os error 5)", 5, false}; }
};

}  // namespace vantile::logging::testing
