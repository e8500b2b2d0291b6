#pragma once

#include <filesystem>
#include <string>

namespace vantile::logging::testing {

// Sends the process's standard error to a file while it lives, so tests can
// read the lines the logging code reports there.
class CapturedStderr {
 public:
  CapturedStderr();
  ~CapturedStderr();
  CapturedStderr(const CapturedStderr&) = delete;
  CapturedStderr& operator=(const CapturedStderr&) = delete;

  // Everything written so far.
  std::string text() const;

 private:
  std::filesystem::path file_;
  void* saved_;
};

}  // namespace vantile::logging::testing
