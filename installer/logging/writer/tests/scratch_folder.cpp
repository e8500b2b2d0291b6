/*
 * Makes a uniquely named folder under the system temporary directory when constructed, deletes it
 * and its contents when destroyed, and lets tests list and read the files directly inside it.
 */
#include "installer/logging/writer/tests/scratch_folder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>

namespace vantile::logging::testing {

ScratchFolder::ScratchFolder() {
  static std::atomic<unsigned> sequence{0};
  std::random_device random;
  // create_directory returns false when the name already exists, so a clash gets a fresh name
  // instead of reusing a folder; the random part and the process-wide counter together keep
  // clashes rare.
  for (;;) {
    path_ = std::filesystem::temp_directory_path() /
            ("vantile-logging-test-" + std::to_string(random()) + "-" + std::to_string(sequence++));
    if (std::filesystem::create_directory(path_)) break;
  }
}

ScratchFolder::~ScratchFolder() {
  // Errors are swallowed so the destructor cannot throw.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ScratchFolder::file_names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string ScratchFolder::read(const std::string& name) const {
  std::ifstream file(path_ / name, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

}  // namespace vantile::logging::testing
