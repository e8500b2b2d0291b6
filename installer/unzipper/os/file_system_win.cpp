/*
 * Implements the file-system seam with Win32 calls. Each UTF-8 path is widened per call, and
 * handles are held by win::UniqueFile. Every open shares read, write and delete with others. Reads
 * give a position per call, and transfers are split to fit 32-bit counts. Failures become
 * SystemError through GetLastError, so each must be read straight after the call that failed.
 */
#include <windows.h>

#include <limits>

#include "installer/unzipper/os/file_system.h"
#include "vantile/win/unique_handle.h"
#include "vantile/win/wide_string.h"

namespace vantile::unzipper {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// ReadFile and WriteFile take 32-bit counts.
constexpr std::size_t kMaxTransfer = std::numeric_limits<DWORD>::max() & ~std::size_t{0xFFFF};

class Win32InputFile final : public RandomAccessInput {
 public:
  Win32InputFile(win::UniqueFile file, std::uint64_t size) : file_(std::move(file)), size_(size) {}

  std::uint64_t size() const override { return size_; }

  std::expected<std::size_t, SystemError> read_at(std::uint64_t offset,
                                                  std::span<std::byte> out) override {
    std::size_t total = 0;
    while (total < out.size()) {
      // The 64-bit position is split across Offset and OffsetHigh; an OVERLAPPED with an offset
      // makes ReadFile on this synchronous handle read at that position.
      const std::uint64_t at = offset + total;
      OVERLAPPED position{};
      position.Offset = static_cast<DWORD>(at);
      position.OffsetHigh = static_cast<DWORD>(at >> 32);
      // kMaxTransfer works out to 0xFFFF0000 bytes; a 5 GiB span is read as one call of that size,
      // then one for the rest.
      const auto want = static_cast<DWORD>(std::min(out.size() - total, kMaxTransfer));
      DWORD got = 0;
      if (!::ReadFile(file_.get(), out.data() + total, want, &got, &position)) {
        // A read at or past the end with an offset fails with ERROR_HANDLE_EOF instead of
        // returning 0 bytes, so it ends the loop like a short read.
        if (::GetLastError() == ERROR_HANDLE_EOF) break;
        return std::unexpected(last_system_error());
      }
      if (got == 0) break;
      total += got;
    }
    return total;
  }

 private:
  win::UniqueFile file_;
  std::uint64_t size_;
};

class Win32OutputFile final : public OutputFile {
 public:
  explicit Win32OutputFile(win::UniqueFile file) : file_(std::move(file)) {}

  std::expected<void, SystemError> write(std::span<const std::byte> data) override {
    while (!data.empty()) {
      const auto want = static_cast<DWORD>(std::min(data.size(), kMaxTransfer));
      DWORD written = 0;
      // With no OVERLAPPED the write goes to the handle's current position, so successive calls
      // append in order; a partial write leaves the rest for the next turn.
      if (!::WriteFile(file_.get(), data.data(), want, &written, nullptr))
        return std::unexpected(last_system_error());
      data = data.subspan(written);
    }
    return {};
  }

 private:
  win::UniqueFile file_;
};

class Win32FileSystem final : public FileSystem {
 public:
  // Desired access 0 asks for no read or write rights, only enough to query the file's
  // information.
  std::expected<FileAttributes, SystemError> attributes(std::string_view path) override {
    // Opening the path (rather than GetFileAttributesW) follows links to
    // what they name; backup semantics lets the open reach directories.
    win::UniqueFile file(::CreateFileW(win::to_wide(path).c_str(), 0, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!file) return std::unexpected(last_system_error());
    BY_HANDLE_FILE_INFORMATION info{};
    if (!::GetFileInformationByHandle(file.get(), &info)) return std::unexpected(last_system_error());
    return FileAttributes{(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0};
  }

  // With a 260-character buffer and a 300-character directory, the first call returns 301. The
  // buffer grows to 301, and the second call returns 300, to which the buffer is trimmed.
  std::expected<std::string, SystemError> current_directory() override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD length = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
      if (length == 0) return std::unexpected(last_system_error());
      if (length < buffer.size()) {
        buffer.resize(length);
        return win::to_utf8_lossy(buffer);
      }
      buffer.resize(length);  // the size needed, terminator included
    }
  }

  // An existing path fails here, which keeps the interface's rule that it is an error.
  std::expected<void, SystemError> create_directory(std::string_view path) override {
    if (!::CreateDirectoryW(win::to_wide(path).c_str(), nullptr))
      return std::unexpected(last_system_error());
    return {};
  }

  std::expected<std::unique_ptr<OutputFile>, SystemError> create_file(std::string_view path) override {
    // OPEN_ALWAYS and an explicit truncation rather than CREATE_ALWAYS, which
    // refuses to replace a hidden or system file.
    win::UniqueFile file(::CreateFileW(win::to_wide(path).c_str(), GENERIC_WRITE, kShareAll, nullptr,
                                       OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return std::unexpected(last_system_error());
    // Read right after the successful open: with OPEN_ALWAYS this reports ERROR_ALREADY_EXISTS
    // when the file was already there, and only then is truncation needed.
    if (::GetLastError() == ERROR_ALREADY_EXISTS) {
      FILE_END_OF_FILE_INFO end{};
      // The zero-initialised end-of-file position cuts the file to 0 bytes.
      if (!::SetFileInformationByHandle(file.get(), FileEndOfFileInfo, &end, sizeof end))
        return std::unexpected(last_system_error());
    }
    return std::make_unique<Win32OutputFile>(std::move(file));
  }

  std::expected<std::unique_ptr<RandomAccessInput>, SystemError> open_for_reading(
      std::string_view path) override {
    // The size is taken once here; the sequential-scan flag only hints at caching.
    win::UniqueFile file(::CreateFileW(win::to_wide(path).c_str(), GENERIC_READ, kShareAll, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::unexpected(last_system_error());
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(file.get(), &size)) return std::unexpected(last_system_error());
    return std::make_unique<Win32InputFile>(std::move(file), static_cast<std::uint64_t>(size.QuadPart));
  }

  char preferred_separator() const override { return '\\'; }
};

}  // namespace

// One instance, built on the first call and shared by every caller.
FileSystem& native_file_system() {
  static Win32FileSystem file_system;
  return file_system;
}

}  // namespace vantile::unzipper
