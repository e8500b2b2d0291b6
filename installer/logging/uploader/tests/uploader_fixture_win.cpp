#include "installer/logging/uploader/tests/uploader_fixture.h"

#include <fmt/format.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "installer/logging/uploader/boundary.h"

namespace vantile::testing {

ScratchFolder::ScratchFolder()
    : path_(std::filesystem::temp_directory_path() /
            fmt::format("vantile-uploader-test-{}", logging::random_alphanumeric(12))) {
  std::filesystem::create_directories(path_);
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

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::uint64_t file_time_now() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void set_last_write(const std::filesystem::path& path, std::uint64_t ticks) {
  const HANDLE file = ::CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) throw std::runtime_error("cannot open file to set its time");
  const FILETIME time{static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
  const BOOL ok = ::SetFileTime(file, nullptr, nullptr, &time);
  ::CloseHandle(file);
  if (!ok) throw std::runtime_error("cannot set file time");
}

CapturedStandardError::CapturedStandardError()
    : file_(std::filesystem::temp_directory_path() /
            fmt::format("vantile-stderr-{}.txt", logging::random_alphanumeric(12))),
      previous_(::GetStdHandle(STD_ERROR_HANDLE)) {
  handle_ = ::CreateFileW(file_.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                          CREATE_ALWAYS, 0, nullptr);
  ::SetStdHandle(STD_ERROR_HANDLE, handle_);
}

CapturedStandardError::~CapturedStandardError() {
  ::SetStdHandle(STD_ERROR_HANDLE, previous_);
  ::CloseHandle(handle_);
  std::error_code ignored;
  std::filesystem::remove(file_, ignored);
}

std::string CapturedStandardError::text() const { return read_whole(file_); }

namespace {

logging::async::Task<void> record(HookRecorder& recorder, std::string name, logging::UploadOutcome outcome) {
  const bool uploaded = outcome.has_value();
  recorder.calls.push_back(HookCall{name, std::move(outcome), std::this_thread::get_id(),
                                    std::chrono::steady_clock::now()});
  if (uploaded && !recorder.delete_uploaded_from.empty())
    co_await logging::delete_log_file(recorder.delete_uploaded_from / name);
}

}  // namespace

logging::UploadResultHook HookRecorder::hook() {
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
