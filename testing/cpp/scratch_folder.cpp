/*
 * Gives each test its own temporary folder, named from a random number and a process-wide counter
 * and removed with its contents on destruction, plus helpers to write, read and list the files in
 * it.
 */
#include "testing/cpp/scratch_folder.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace vantile::testing {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> sequence{0};
  std::random_device random;
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("vantile-test-" + std::to_string(random()) + "-" + std::to_string(sequence++));
    // create_directory returns false when the name already exists, so a clash just tries the next
    // name; the counter keeps names apart even if the random number repeats.
    if (std::filesystem::create_directory(path_)) break;
  }
}

ScratchFolder::~ScratchFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path ScratchFolder::write(std::string_view name, std::string_view content) const {
  const std::filesystem::path file = path_ / name;
  std::ofstream(file, std::ios::binary) << content;
  return file;
}

std::string ScratchFolder::read(std::string_view name) const { return read_file(path_ / name); }

std::vector<std::string> ScratchFolder::file_names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  // Sorted because directory iteration order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace vantile::testing
