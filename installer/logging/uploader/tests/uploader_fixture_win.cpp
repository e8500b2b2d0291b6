/*
 * Windows helpers for the uploader tests: they read and set file times as 64-bit FILETIME ticks.
 * HookRecorder::hook returns a callback that logs each result with its thread and time. Once an
 * upload succeeds, the callback also deletes the uploaded file when a folder has been given.
 */
#include "installer/logging/uploader/tests/uploader_fixture.h"

#include <windows.h>

#include <stdexcept>

namespace vantile::testing {

std::uint64_t file_time_now() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  // The two 32-bit halves are joined into one 64-bit tick count.
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void set_last_write(const std::filesystem::path& path, std::uint64_t ticks) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open file to set its time");
  // FILETIME holds the low half first, then the high half.
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  // The null pointers leave the creation and access times unchanged.
  const BOOL ok = ::SetFileTime(file, nullptr, nullptr, &time);
  ::CloseHandle(file);
  // The handle is closed before any throw, so a failure does not leak it.
  if (!ok) throw std::runtime_error("cannot set file time");
}

namespace {

logging::async::Task<void> record(HookRecorder& recorder, std::string name, logging::UploadOutcome outcome) {
  // The result is read before the outcome is moved into the call record.
  const bool uploaded = outcome.has_value();
  recorder.calls.push_back(HookCall{name, std::move(outcome), std::this_thread::get_id(),
                                    std::chrono::steady_clock::now()});
  // Only successful uploads are deleted, and an empty folder path turns deletion off.
  if (uploaded && !recorder.delete_uploaded_from.empty())
    co_await logging::delete_log_file(recorder.delete_uploaded_from / name);
}

}  // namespace

logging::UploadResultHook HookRecorder::hook() {
  // The lambda captures this, so the recorder must outlive every use of the hook.
  return [this](std::string name, logging::UploadOutcome outcome) {
    return record(*this, std::move(name), std::move(outcome));
  };
}

const HookCall* HookRecorder::find(std::string_view name) const {
  for (const HookCall& call : calls)
    if (call.name == name) return &call;
  return nullptr;
}

}  // namespace vantile::testing
