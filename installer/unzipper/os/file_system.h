#pragma once

// The file-system calls of an extraction, as a seam: a Win32 implementation
// for the program, a POSIX one for host tests and benchmarks, and fakes in
// tests. Paths are UTF-8 and are passed to the system exactly as given.

#include <cstddef>
#include <expected>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "installer/unzipper/os/random_access_input.h"
#include "installer/unzipper/os/system_error.h"

namespace vantile::unzipper {

struct FileAttributes {
  bool directory = false;
};

// A file open for writing; closed when the owner goes.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // Writes all of data or fails.
  virtual std::expected<void, SystemError> write(std::span<const std::byte> data) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // Attributes of what the path names, following links.
  virtual std::expected<FileAttributes, SystemError> attributes(std::string_view path) = 0;

  virtual std::expected<std::string, SystemError> current_directory() = 0;

  // One directory; its parent must exist. An existing path is an error.
  virtual std::expected<void, SystemError> create_directory(std::string_view path) = 0;

  // Creates the file, or truncates it to zero when it exists.
  virtual std::expected<std::unique_ptr<OutputFile>, SystemError> create_file(std::string_view path) = 0;

  // Opens for reading, sharing read, write and delete with others.
  virtual std::expected<std::unique_ptr<RandomAccessInput>, SystemError> open_for_reading(
      std::string_view path) = 0;

  // The separator put between a directory and a name joined to it.
  virtual char preferred_separator() const = 0;
};

// The operating system's file system.
FileSystem& native_file_system();

}  // namespace vantile::unzipper
