#include <windows.h>

#include <fmt/format.h>

#include "installer/logging/uploader/async/runtime.h"
#include "installer/logging/uploader/async/spawn_blocking.h"
#include "installer/logging/uploader/expiry.h"
#include "installer/logging/uploader/path_text.h"
#include "installer/logging/uploader/uploader.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::logging {
namespace {

void warn(std::string_view text) {
  platform::write_standard_stream(platform::StandardStream::error, text);
}

std::uint64_t ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::uint64_t precise_system_time() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return ticks(now);
}

// "Not found" in all its forms: file, path, drive, network path, share.
bool is_not_found(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_INVALID_DRIVE ||
         error == ERROR_BAD_NETPATH || error == ERROR_BAD_NET_NAME;
}

async::Task<std::size_t> prune_files(std::vector<LogFile> files, std::chrono::nanoseconds max_age,
                                     const FileTimeNow& now) {
  std::size_t expired = 0;
  for (const LogFile& file : files) {
    // A file that cannot be looked at is none of our business this run.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!::GetFileAttributesExW(file.path.c_str(), GetFileExInfoStandard, &attributes)) continue;
    if (!is_expired(now(), ticks(attributes.ftLastWriteTime), max_age)) continue;
    co_await delete_log_file(file.path);
    ++expired;
  }
  co_return expired;
}

}  // namespace

std::size_t Uploader::prune_old_logs(const std::filesystem::path& directory,
                                     std::chrono::nanoseconds max_age) const {
  return prune_old_logs(directory, max_age, precise_system_time);
}

std::size_t Uploader::prune_old_logs(const std::filesystem::path& directory, std::chrono::nanoseconds max_age,
                                     const FileTimeNow& now) const {
  auto runtime = async::Runtime::create();
  if (!runtime) {
    warn(fmt::format("Warning: failed to build async runtime for log pruning: {}\n",
                     SystemError::from(runtime.error()).display_text()));
    return 0;
  }
  auto files = list_log_files(directory);
  if (!files) {
    warn(fmt::format("Warning: failed to read log directory {}: {}\n", path_text(directory),
                     files.error().display_text()));
    return 0;
  }
  return (*runtime)->block_on(prune_files(std::move(*files), max_age, now));
}

async::Task<void> delete_log_file(std::filesystem::path path) {
  DWORD error = ERROR_SUCCESS;
  try {
    error = co_await async::spawn_blocking(
        [&path]() -> DWORD { return ::DeleteFileW(path.c_str()) ? ERROR_SUCCESS : ::GetLastError(); });
  } catch (const std::exception& failure) {
    warn(fmt::format("Warning: failed to delete log file {}: {}\n", path_text(path), failure.what()));
    co_return;
  }
  if (error == ERROR_SUCCESS || is_not_found(error)) co_return;
  warn(fmt::format("Warning: failed to delete log file {}: {}\n", path_text(path),
                   SystemError::from_win32(error).display_text()));
}

}  // namespace vantile::logging
