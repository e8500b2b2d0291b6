#pragma once

// Shared pieces of the Windows uploader tests: a scratch log folder, file
// times, captured standard error and a result hook that records its calls.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "installer/logging/uploader/uploader.h"

namespace vantile::testing {

// A fresh, empty folder under the temporary directory, removed with all it
// holds at the end.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  const std::filesystem::path& path() const noexcept { return path_; }
  std::filesystem::path write(std::string_view name, std::string_view content) const;

 private:
  std::filesystem::path path_;
};

std::string read_whole(const std::filesystem::path& path);

// File times in 100-nanosecond ticks since 1601.
std::uint64_t file_time_now();
void set_last_write(const std::filesystem::path& path, std::uint64_t ticks);
inline constexpr std::uint64_t kTicksPerSecond = 10'000'000;

// Standard error goes to a file while this lives.
class CapturedStandardError {
 public:
  CapturedStandardError();
  ~CapturedStandardError();
  std::string text() const;

 private:
  std::filesystem::path file_;
  HANDLE handle_;
  HANDLE previous_;
};

struct HookCall {
  std::string name;
  logging::UploadOutcome outcome;
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;
};

// Records every call; deletes a file whose upload succeeded, as the
// installer's hook does, when given the folder.
struct HookRecorder {
  std::vector<HookCall> calls;
  std::filesystem::path delete_uploaded_from;

  logging::UploadResultHook hook();
  const HookCall* find(std::string_view name) const;
};

}  // namespace vantile::testing
