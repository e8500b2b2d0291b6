#pragma once

// Shared pieces of the Windows uploader tests: file times and a result hook
// that records its calls. Scratch folders and captured standard streams come
// from testing/cpp.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "installer/logging/uploader/uploader.h"

namespace vantile::testing {

// File times in 100-nanosecond ticks since 1601.
std::uint64_t file_time_now();
void set_last_write(const std::filesystem::path& path, std::uint64_t ticks);
inline constexpr std::uint64_t kTicksPerSecond = 10'000'000;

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
