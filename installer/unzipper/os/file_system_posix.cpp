/*
 * Implements the file-system seam with POSIX calls for host builds. Each path is copied into a
 * NUL-terminated string per call. Descriptors are owned by FileDescriptor and closed when their
 * input or output object goes. Every failure becomes a SystemError built from errno. An input file
 * takes its size once from fstat at open, so size() does not follow later growth.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "installer/unzipper/os/file_system.h"

namespace vantile::unzipper {
namespace {

// Sole owner of a descriptor: copying is deleted so only one owner closes it, and a negative value
// means there is nothing to close.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const noexcept { return fd_; }

 private:
  int fd_;
};

class PosixInputFile final : public RandomAccessInput {
 public:
  PosixInputFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::expected<std::size_t, SystemError> read_at(std::uint64_t offset,
                                                  std::span<std::byte> out) override {
    std::size_t total = 0;
    // pread may return fewer bytes than asked, so the loop keeps reading at offset + total. An
    // interrupted call is retried, and 0 means end of file, the only way total ends below
    // out.size().
    while (total < out.size()) {
      const ssize_t got = ::pread(fd_.get(), out.data() + total, out.size() - total,
                                  static_cast<off_t>(offset + total));
      if (got < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(last_system_error());
      }
      if (got == 0) break;
      total += static_cast<std::size_t>(got);
    }
    return total;
  }

 private:
  FileDescriptor fd_;
  std::uint64_t size_;
};

class PosixOutputFile final : public OutputFile {
 public:
  explicit PosixOutputFile(int fd) : fd_(fd) {}

  std::expected<void, SystemError> write(std::span<const std::byte> data) override {
    // write may take only part of the span; subspan drops what was written, and EINTR is retried.
    while (!data.empty()) {
      const ssize_t written = ::write(fd_.get(), data.data(), data.size());
      if (written < 0) {
        if (errno == EINTR) continue;
        return std::unexpected(last_system_error());
      }
      data = data.subspan(static_cast<std::size_t>(written));
    }
    return {};
  }

 private:
  FileDescriptor fd_;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::expected<FileAttributes, SystemError> attributes(std::string_view path) override {
    struct stat info {};
    if (::stat(std::string(path).c_str(), &info) != 0) return std::unexpected(last_system_error());
    return FileAttributes{S_ISDIR(info.st_mode)};
  }

  std::expected<std::string, SystemError> current_directory() override {
    std::string buffer(PATH_MAX, '\0');
    // Starts at PATH_MAX and doubles the buffer on each ERANGE; the result is then cut at the
    // first NUL that getcwd wrote.
    while (::getcwd(buffer.data(), buffer.size()) == nullptr) {
      if (errno != ERANGE) return std::unexpected(last_system_error());
      buffer.resize(buffer.size() * 2);
    }
    buffer.resize(buffer.find('\0'));
    return buffer;
  }

  std::expected<void, SystemError> create_directory(std::string_view path) override {
    if (::mkdir(std::string(path).c_str(), 0777) != 0) return std::unexpected(last_system_error());
    return {};
  }

  std::expected<std::unique_ptr<OutputFile>, SystemError> create_file(std::string_view path) override {
    // O_CLOEXEC keeps the descriptor out of programs this process starts. O_TRUNC empties an
    // existing file, and the umask narrows the mode.
    const int fd = ::open(std::string(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(last_system_error());
    return std::make_unique<PosixOutputFile>(fd);
  }

  std::expected<std::unique_ptr<RandomAccessInput>, SystemError> open_for_reading(
      std::string_view path) override {
    const int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(last_system_error());
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
      // The error is taken before close, which may overwrite errno.
      const SystemError error = last_system_error();
      ::close(fd);
      return std::unexpected(error);
    }
    return std::make_unique<PosixInputFile>(fd, static_cast<std::uint64_t>(info.st_size));
  }

  char preferred_separator() const override { return '/'; }
};

}  // namespace

// One instance, built on the first call and shared by every caller.
FileSystem& native_file_system() {
  static PosixFileSystem file_system;
  return file_system;
}

}  // namespace vantile::unzipper
