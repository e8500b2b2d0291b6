#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace vantile::logging::testing {

// A fresh folder under the system's temporary directory, removed with
// everything in it when the test ends.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const noexcept { return path_; }
  // Names of the files directly inside, sorted.
  std::vector<std::string> file_names() const;
  std::string read(const std::string& name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace vantile::logging::testing
