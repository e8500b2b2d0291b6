/*
 * Implements the log file seam on Windows. WinLogFile wraps a handle opened without sharing.
 * WinLogFileSystem creates folders recursively, creates files with CREATE_NEW, renames with
 * replacement, and gives random bytes and the time converted from FILETIME.
 */
#include <windows.h>

#include <algorithm>
#include <system_error>

#include "installer/logging/writer/log_file_system.h"
#include "vantile/platform/secure_random.h"
#include "vantile/win/unique_handle.h"

namespace vantile::logging {

namespace {

class WinLogFile final : public LogFile {
 public:
  explicit WinLogFile(win::UniqueFile file) noexcept : file_(std::move(file)) {}

  std::expected<void, IoError> write_all(ByteView bytes) override {
    while (!bytes.empty()) {
      // WriteFile takes a DWORD length, so each call gets at most 1 GiB, and a short write loops
      // on the rest.
      const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
      DWORD written = 0;
      if (!::WriteFile(file_.get(), bytes.data(), piece, &written, nullptr))
        return std::unexpected(last_os_io_error());
      bytes = bytes.subspan(written);
    }
    return {};
  }

  std::expected<void, IoError> truncate(std::uint64_t size) override {
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(size);
    // The file pointer is moved to size and the end is set there, which leaves the pointer at size
    // for the next write.
    if (!::SetFilePointerEx(file_.get(), position, nullptr, FILE_BEGIN) || !::SetEndOfFile(file_.get()))
      return std::unexpected(last_os_io_error());
    return {};
  }

 private:
  win::UniqueFile file_;
};

class WinLogFileSystem final : public LogFileSystem {
 public:
  std::expected<void, IoError> create_directories(const std::filesystem::path& folder) override {
    if (::CreateDirectoryW(folder.c_str(), nullptr)) return {};
    const DWORD error = ::GetLastError();
    // ERROR_ALREADY_EXISTS counts as success only when the existing path is a directory; a file of
    // that name keeps the error.
    if (error == ERROR_ALREADY_EXISTS) {
      const DWORD attributes = ::GetFileAttributesW(folder.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) return {};
      return std::unexpected(os_io_error(static_cast<std::int32_t>(error)));
    }
    // Recursion happens only when a parent is missing and stops at the root, where parent_path()
    // equals the path. Example: C:\a\b with C:\a missing creates C:\a, then retries C:\a\b.
    if (error != ERROR_PATH_NOT_FOUND || !folder.has_relative_path() || folder.parent_path() == folder)
      return std::unexpected(os_io_error(static_cast<std::int32_t>(error)));
    if (auto parent = create_directories(folder.parent_path()); !parent) return parent;
    // ERROR_ALREADY_EXISTS here means the folder appeared in between, which counts as success.
    if (::CreateDirectoryW(folder.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS) return {};
    return std::unexpected(last_os_io_error());
  }

  std::expected<std::unique_ptr<LogFile>, IoError> create_new(const std::filesystem::path& path) override {
    // No sharing: nobody reads, moves or deletes a log while it is written.
    win::UniqueFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                       FILE_ATTRIBUTE_NORMAL, nullptr));
    // CREATE_NEW fails on a taken name with ERROR_FILE_EXISTS, which os_io_error marks as
    // already_exists.
    if (!file) return std::unexpected(last_os_io_error());
    return std::make_unique<WinLogFile>(std::move(file));
  }

  bool exists(const std::filesystem::path& path) override {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
  }

  std::expected<void, IoError> rename_replacing(const std::filesystem::path& from,
                                                const std::filesystem::path& to) override {
    // MOVEFILE_REPLACE_EXISTING lets the rename overwrite a target that already exists.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING))
      return std::unexpected(last_os_io_error());
    return {};
  }

  std::array<std::uint8_t, 2> random_pair() override {
    std::array<std::uint8_t, 2> bytes{};
    try {
      platform::fill_secure_random(bytes);
      return bytes;
    } catch (const std::system_error&) {
      // Only the file name's uniqueness rests on these bytes; the counters
      // still keep names apart when this happens.
    }
    // Fallback: the low two bytes of the tick count XORed with the process id.
    const auto ticks = ::GetTickCount64() ^ ::GetCurrentProcessId();
    return {static_cast<std::uint8_t>(ticks), static_cast<std::uint8_t>(ticks >> 8)};
  }

  std::uint64_t unix_seconds_now() override {
    FILETIME now{};
    ::GetSystemTimePreciseAsFileTime(&now);
    // FILETIME counts 100-nanosecond ticks since 1601, split into two 32-bit halves. Example:
    // kUnixEpochTicks + 50,000,000 ticks gives 5 seconds.
    const std::uint64_t ticks = (std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime;
    constexpr std::uint64_t kTicksPerSecond = 10'000'000;
    constexpr std::uint64_t kUnixEpochTicks = 116'444'736'000'000'000;  // 1601 to 1970
    // Times before 1970 give 0 instead of wrapping the unsigned subtraction.
    return ticks < kUnixEpochTicks ? 0 : (ticks - kUnixEpochTicks) / kTicksPerSecond;
  }
};

}  // namespace

LogFileSystem& system_log_file_system() {
  // Created once and never deleted, so it stays usable during static destruction.
  static WinLogFileSystem* const system = new WinLogFileSystem();
  return *system;
}

}  // namespace vantile::logging
