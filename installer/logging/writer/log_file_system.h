#pragma once

// What the log writers need from the operating system, behind one seam so
// that naming, rotation and finalization are tested natively and with
// injected failures. The system's implementation is in
// log_file_system_{win,posix}.cpp.

#include <array>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>

#include "installer/logging/writer/io_error.h"

namespace vantile::logging {

using ByteView = std::span<const std::uint8_t>;

// An open log file; closed when destroyed.
class LogFile {
 public:
  virtual ~LogFile() = default;
  // Writes every byte at the file's end, or fails. A failed write may have
  // put part of the bytes down.
  virtual std::expected<void, IoError> write_all(ByteView bytes) = 0;
  // Cuts the file to its first size bytes; the next write goes there.
  virtual std::expected<void, IoError> truncate(std::uint64_t size) = 0;
};

class LogFileSystem {
 public:
  virtual ~LogFileSystem() = default;

  // Creates the folder and every missing parent; an existing folder is fine.
  virtual std::expected<void, IoError> create_directories(const std::filesystem::path& folder) = 0;

  // Opens a new file for writing only. Fails with already_exists when the
  // name is taken; while it is open, other openers are refused.
  virtual std::expected<std::unique_ptr<LogFile>, IoError> create_new(const std::filesystem::path& path) = 0;

  // True when the path's metadata can be read.
  virtual bool exists(const std::filesystem::path& path) = 0;

  // Renames a closed file, replacing an existing target.
  virtual std::expected<void, IoError> rename_replacing(const std::filesystem::path& from,
                                                        const std::filesystem::path& to) = 0;

  // Two bytes from a generator seeded from the system's secure source.
  virtual std::array<std::uint8_t, 2> random_pair() = 0;

  // Seconds since 1970-01-01 00:00:00 UTC, from the system's precise clock.
  virtual std::uint64_t unix_seconds_now() = 0;
};

// The operating system's files, randomness and clock. Lives for the process.
LogFileSystem& system_log_file_system();

}  // namespace vantile::logging
