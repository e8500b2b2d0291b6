#pragma once

#include <filesystem>
#include <string>

#include "vantile/platform/standard_stream.h"

namespace vantile::logging::testing {

// Sends the process's standard output or error to a file while it lives, so
// tests can read the lines the logging code writes there.
class CapturedStream {
 public:
  explicit CapturedStream(platform::StandardStream stream);
  ~CapturedStream();
  CapturedStream(const CapturedStream&) = delete;
  CapturedStream& operator=(const CapturedStream&) = delete;

  // Everything written so far.
  std::string text() const;

 private:
  platform::StandardStream stream_;
  std::filesystem::path file_;
  void* saved_;
};

struct CapturedStderr : CapturedStream {
  CapturedStderr() : CapturedStream(platform::StandardStream::error) {}
};

}  // namespace vantile::logging::testing
