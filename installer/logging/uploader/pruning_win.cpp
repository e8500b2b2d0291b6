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

// Writes the warning that `make_text` makes. A warning that does not fit in
// memory is dropped: there is nobody else to tell.
template <class MakeText>
void warn(const MakeText& make_text) noexcept {
  try {
    platform::write_standard_stream(platform::StandardStream::error, make_text());
  } catch (...) {
  }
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

// `make_error` makes the SystemError that says why.
template <class MakeError>
void warn_not_deleted(const std::filesystem::path& path, const MakeError& make_error) noexcept {
  warn([&] {
    return fmt::format("Warning: failed to delete log file {}: {}\n", path_text(path), make_error().display_text());
  });
}

SystemError current_failure() noexcept { return SystemError::from_exception(std::current_exception()); }

async::Task<std::size_t> prune_files(std::vector<LogFile> files, std::chrono::nanoseconds max_age,
                                     const FileTimeNow& now) {
  std::size_t expired = 0;
  for (const LogFile& file : files) {
    // A file that cannot be looked at is none of our business this run.
    WIN32_FILE_ATTRIBUTE_DATA attributes{};
    if (!::GetFileAttributesExW(file.path.c_str(), GetFileExInfoStandard, &attributes)) continue;
    if (!is_expired(now(), ticks(attributes.ftLastWriteTime), max_age)) continue;
    try {
      co_await delete_log_file(file.path);
    } catch (...) {
      // Not even the deletion's task could be made: a deletion that failed.
      warn_not_deleted(file.path, current_failure);
    }
    ++expired;
  }
  co_return expired;
}

}  // namespace

std::size_t Uploader::prune_old_logs(const std::filesystem::path& directory,
                                     std::chrono::nanoseconds max_age) const noexcept {
  return prune_old_logs(directory, max_age, precise_system_time);
}

std::size_t Uploader::prune_old_logs(const std::filesystem::path& directory, std::chrono::nanoseconds max_age,
                                     const FileTimeNow& now) const noexcept {
  auto runtime = async::Runtime::create();
  if (!runtime) {
    warn([&] {
      return fmt::format("Warning: failed to build async runtime for log pruning: {}\n",
                         SystemError::from(runtime.error()).display_text());
    });
    return 0;
  }
  auto files = list_log_files(directory);
  if (!files) {
    warn([&] {
      return fmt::format("Warning: failed to read log directory {}: {}\n", path_text(directory),
                         files.error().display_text());
    });
    return 0;
  }
  try {
    return (*runtime)->block_on(prune_files(std::move(*files), max_age, now));
  } catch (...) {
    // The pruning task itself could not be made: nothing was deleted.
    warn([&] {
      return fmt::format("Warning: failed to prune log files in {}: {}\n", path_text(directory),
                         current_failure().display_text());
    });
    return 0;
  }
}

async::Task<void> delete_log_file(std::filesystem::path path) {
  DWORD error = ERROR_SUCCESS;
  try {
    error = co_await async::spawn_blocking(
        [&path]() -> DWORD { return ::DeleteFileW(path.c_str()) ? ERROR_SUCCESS : ::GetLastError(); });
  } catch (...) {
    warn_not_deleted(path, current_failure);
    co_return;
  }
  if (error == ERROR_SUCCESS || is_not_found(error)) co_return;
  warn_not_deleted(path, [error] { return SystemError::from_win32(error); });
}

}  // namespace vantile::logging
