/*
 * Implements the log file seam on POSIX with file descriptors. PosixLogFile owns one descriptor.
 * PosixLogFileSystem creates folders recursively, creates files exclusively, renames over targets,
 * and supplies random bytes and the clock.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <random>
#include <system_error>

#include "installer/logging/writer/log_file_system.h"
#include "vantile/platform/secure_random.h"

namespace vantile::logging {

namespace {

class PosixLogFile final : public LogFile {
 public:
  explicit PosixLogFile(int fd) noexcept : fd_(fd) {}
  // Each PosixLogFile owns its descriptor and closes it here.
  ~PosixLogFile() override { ::close(fd_); }

  std::expected<void, IoError> write_all(ByteView bytes) override {
    // write may take only part of the bytes, so the loop resumes after what was written and
    // retries a write that a signal interrupted.
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(last_os_io_error());
      }
      bytes = bytes.subspan(static_cast<std::size_t>(written));
    }
    return {};
  }

  std::expected<void, IoError> truncate(std::uint64_t size) override {
    // The position moves to the new end as well, so the next write lands at size rather than at
    // the old offset.
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0 || ::lseek(fd_, static_cast<off_t>(size), SEEK_SET) < 0)
      return std::unexpected(last_os_io_error());
    return {};
  }

 private:
  int fd_;
};

class PosixLogFileSystem final : public LogFileSystem {
 public:
  std::expected<void, IoError> create_directories(const std::filesystem::path& folder) override {
    if (::mkdir(folder.c_str(), 0777) == 0) return {};
    const int error = errno;
    if (error == EEXIST) {
      struct stat info{};
      if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return {};
      return std::unexpected(os_io_error(error));
    }
    // Recursion happens only for a missing parent and stops at the root, where parent_path()
    // returns the path itself. Example: creating /a/b with /a missing fails with ENOENT, creates
    // /a, then retries /a/b.
    if (error != ENOENT || !folder.has_relative_path() || folder.parent_path() == folder)
      return std::unexpected(os_io_error(error));
    if (auto parent = create_directories(folder.parent_path()); !parent) return parent;
    // EEXIST here means the folder appeared in between, which counts as success.
    if (::mkdir(folder.c_str(), 0777) == 0 || errno == EEXIST) return {};
    return std::unexpected(last_os_io_error());
  }

  std::expected<std::unique_ptr<LogFile>, IoError> create_new(const std::filesystem::path& path) override {
    // O_EXCL makes a taken name fail with EEXIST, which os_io_error marks as already_exists.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return std::unexpected(last_os_io_error());
    return std::make_unique<PosixLogFile>(fd);
  }

  bool exists(const std::filesystem::path& path) override {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0;
  }

  std::expected<void, IoError> rename_replacing(const std::filesystem::path& from,
                                                const std::filesystem::path& to) override {
    if (::rename(from.c_str(), to.c_str()) != 0) return std::unexpected(last_os_io_error());
    return {};
  }

  std::array<std::uint8_t, 2> random_pair() override {
    std::array<std::uint8_t, 2> bytes{};
    try {
      platform::fill_secure_random(bytes);
      return bytes;
    } catch (const std::system_error&) {
      // Falls back to the kernel's source by another road.
    }
    std::random_device device;
    // The low two bytes of one random_device draw.
    const auto value = device();
    return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8)};
  }

  std::uint64_t unix_seconds_now() override {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // The fraction of the second is dropped.
    return static_cast<std::uint64_t>(now.tv_sec);
  }
};

}  // namespace

LogFileSystem& system_log_file_system() {
  // Created once and never deleted, so it stays usable even while other static objects are being
  // destroyed.
  static PosixLogFileSystem* const system = new PosixLogFileSystem();
  return *system;
}

}  // namespace vantile::logging
