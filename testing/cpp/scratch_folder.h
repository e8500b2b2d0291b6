#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vantile::testing {

// Everything in the file, byte for byte; empty when it cannot be opened.
std::string read_file(const std::filesystem::path& path);

// A fresh folder under the system's temporary directory, removed with
// everything in it when the test ends.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }
  // Creates or replaces the named file inside with exactly these bytes and
  // returns its path.
  std::filesystem::path write(std::string_view name, std::string_view content) const;
  std::string read(std::string_view name) const;
  // Names of the files directly inside, sorted.
  std::vector<std::string> file_names() const;

 private:
  std::filesystem::path path_;
};

}  // namespace vantile::testing
