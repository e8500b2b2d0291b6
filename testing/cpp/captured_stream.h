#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "vantile/platform/standard_stream.h"

namespace vantile::testing {

// Sends the process's standard output or error to a file while it lives, so
// tests can read what the code under test writes there.
class CapturedStream {
 public:
  explicit CapturedStream(platform::StandardStream stream);
  ~CapturedStream();
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  // Everything written so far.
  std::string text() const;
  // The same, split at line breaks (without them).
  std::vector<std::string> lines() const;

 private:
  platform::StandardStream stream_;
  std::filesystem::path file_;
  void* saved_;
};

}  // namespace vantile::testing
