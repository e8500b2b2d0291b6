#pragma once

// A log file open under its temporary "~" name, and the rule that moves on
// to a new file at 5 MiB. Shared by the installer log writer (compressed
// chunks) and the trace log writer (text lines).

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "installer/logging/writer/log_file_system.h"

namespace vantile::logging {

inline constexpr std::uint64_t kLogFileRotationSize = 0x500000;  // 5 MiB

class PendingLogFile {
 public:
  // Makes a fresh suffix and opens "~" prefix N "-" suffix for the first N
  // whose name is free. Any failure but a taken name is returned.
  static std::expected<PendingLogFile, IoError> create(LogFileSystem& fs, const std::filesystem::path& folder,
                                                       std::string_view prefix);

  // Writes all bytes at the end; written grows only on success. A failed
  // write is cut back to written, so the file holds whole appends only.
  std::expected<void, IoError> append(ByteView bytes);

  // Closes the file and renames it to prefix M "-" suffix for the first M
  // whose name does not exist. A file whose rename fails keeps its "~" name.
  std::expected<void, IoError> finalize() &&;

  std::uint64_t written() const noexcept { return written_; }
  // False after a failed write that could not be cut back: the file ends in
  // part of that write.
  bool whole() const noexcept { return whole_; }
  const std::string& suffix() const noexcept { return suffix_; }
  const std::filesystem::path& path() const noexcept { return path_; }

 private:
  PendingLogFile(LogFileSystem& fs, std::filesystem::path folder, std::string prefix, std::string suffix,
                 std::filesystem::path path, std::unique_ptr<LogFile> file) noexcept;

  LogFileSystem* fs_;
  std::filesystem::path folder_;
  std::string prefix_;
  std::string suffix_;
  std::filesystem::path path_;
  std::unique_ptr<LogFile> file_;
  std::uint64_t written_ = 0;
  bool whole_ = true;
};

// True when a file holding written bytes must be finished before taking
// incoming more: it holds 5 MiB already, or it is not empty and the sum would
// pass 5 MiB. An empty file takes anything.
constexpr bool must_rotate(std::uint64_t written, std::uint64_t incoming) noexcept {
  return written > kLogFileRotationSize - 1 || (written != 0 && written + incoming > kLogFileRotationSize);
}

// Finalizes the pending file, if there is one; afterwards none is pending,
// whether the rename worked or not.
std::expected<void, IoError> finalize_pending(std::optional<PendingLogFile>& pending);

// Appends bytes to the pending file, creating it first when none is pending
// and rotating by must_rotate or when the file is not whole. After a failed
// creation or rotation no file is pending; after a failed write the file stays
// pending, cut back to its count (or, when it could not be cut, not whole).
std::expected<void, IoError> append_with_rotation(LogFileSystem& fs, const std::filesystem::path& folder,
                                                  std::string_view prefix, std::optional<PendingLogFile>& pending,
                                                  ByteView bytes);

}  // namespace vantile::logging
