#pragma once

// An in-memory Windows-like file system for extraction tests: drive-letter
// paths, either separator, "." and ".." resolved as Windows resolves them,
// Win32 error codes, and failures on request.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "installer/unzipper/os/file_system.h"

namespace vantile::unzipper::testing {

class FakeFileSystem final : public FileSystem {
 public:
  // The working directory exists from the start.
  explicit FakeFileSystem(std::string working_directory = "C:\\work");

  void add_directory(const std::string& path);
  void add_file(const std::string& path, std::string content, bool read_only = false);

  bool is_directory(const std::string& path) const;
  std::optional<std::string> file(const std::string& path) const;
  // Every file, by resolved path.
  const std::map<std::string, std::string>& files() const { return files_; }

  // Calls fail with this error from now on.
  std::optional<SystemError> fail_current_directory;
  std::optional<SystemError> fail_open_for_reading;
  std::optional<SystemError> fail_create_directory;
  std::optional<SystemError> fail_writes;

  // Sizes of every write, in order.
  std::vector<std::size_t> write_sizes;

  std::expected<FileAttributes, SystemError> attributes(std::string_view path) override;
  std::expected<std::string, SystemError> current_directory() override;
  std::expected<void, SystemError> create_directory(std::string_view path) override;
  std::expected<std::unique_ptr<OutputFile>, SystemError> create_file(std::string_view path) override;
  std::expected<std::unique_ptr<RandomAccessInput>, SystemError> open_for_reading(std::string_view path) override;
  char preferred_separator() const override { return '\\'; }

 private:
  // The path as Windows resolves it ("C:\a\..\b" is "C:\b", "b" is
  // "<working directory>\b"); nullopt for what is not modelled.
  std::optional<std::string> resolve(std::string_view path) const;
  static std::string parent_of(const std::string& resolved);

  std::string working_directory_;
  std::set<std::string> directories_;
  std::map<std::string, std::string> files_;
  std::set<std::string> read_only_;
};

// A Win32 code with the kind the Win32 layer gives it and a made-up text.
SystemError win32_error(std::uint32_t code);

}  // namespace vantile::unzipper::testing
