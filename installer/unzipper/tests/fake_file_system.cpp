/*
 * Keeps an in-memory Windows-like file system for tests. Every path is first resolved to one
 * canonical form, with the drive letter upper-cased and parts joined by backslashes, and that form
 * keys a set of directories, a map of file contents and a set of read-only files. Adding a file or
 * directory also adds every ancestor, while create_directory adds one level and needs its parent.
 * create_file clears the mapped content and hands out a writer bound to it, and open_for_reading
 * copies the content into a reader that owns it. A set fail_ field makes its call return that
 * error before anything else is checked.
 */
#include "fake_file_system.h"

#include <fmt/format.h>

#include <cctype>

#include "installer/unzipper/os/win32_error_kind.h"
#include "installer/unzipper/zip/memory_input.h"

namespace vantile::unzipper::testing {
namespace {

// Owns a copy of the bytes and reads through a MemoryInput over them; bytes_ must stay declared
// before input_, since input_ is built over bytes_'s buffer.
class OwnedMemoryInput final : public RandomAccessInput {
 public:
  explicit OwnedMemoryInput(std::string bytes)
      : bytes_(std::move(bytes)), input_(std::as_bytes(std::span(bytes_.data(), bytes_.size()))) {}
  std::uint64_t size() const override { return input_.size(); }
  std::expected<std::size_t, SystemError> read_at(std::uint64_t offset, std::span<std::byte> out) override {
    return input_.read_at(offset, out);
  }

 private:
  std::string bytes_;
  zip::MemoryInput input_;
};

class FakeOutputFile final : public OutputFile {
 public:
  // content_ refers into the owner's file map; std::map keeps element addresses stable across
  // inserts, so the reference stays valid while other files are created.
  FakeOutputFile(std::string& content, FakeFileSystem& owner) : content_(content), owner_(owner) {}
  std::expected<void, SystemError> write(std::span<const std::byte> data) override {
    // A failing write records no size and appends nothing.
    if (owner_.fail_writes) return std::unexpected(*owner_.fail_writes);
    owner_.write_sizes.push_back(data.size());
    content_.append(reinterpret_cast<const char*>(data.data()), data.size());
    return {};
  }

 private:
  std::string& content_;
  FakeFileSystem& owner_;
};

constexpr std::uint32_t kFileNotFound = 2;
constexpr std::uint32_t kPathNotFound = 3;
constexpr std::uint32_t kAccessDenied = 5;
constexpr std::uint32_t kAlreadyExists = 183;

}  // namespace

// The kind comes from win32_error_kind, and the text names the code twice: code 5 gives "fake
// message 5 (os error 5)".
SystemError win32_error(std::uint32_t code) {
  return SystemError{win32_error_kind(code), code, fmt::format("fake message {} (os error {})", code, code)};
}

FakeFileSystem::FakeFileSystem(std::string working_directory) : working_directory_(std::move(working_directory)) {
  add_directory(working_directory_);
}

// Examples: "c:/a/../b" gives "C:\b", "x" gives "C:\work\x" with the default working directory,
// "\x" gives "C:\x", "C:\..\x" gives "C:\x" because .. at the root is dropped, and a trailing
// separator is ignored.
std::optional<std::string> FakeFileSystem::resolve(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  const bool absolute = path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/');
  if (!absolute) {
    if (path.size() >= 2 && path[1] == ':') return std::nullopt;  // drive-relative: not modelled
    // A rooted path takes the working directory's drive.
    if (path[0] == '\\' || path[0] == '/') return resolve(working_directory_.substr(0, 2) + std::string(path));
    return resolve(working_directory_ + "\\" + std::string(path));
  }
  std::vector<std::string> parts;
  std::string part;
  const auto flush = [&] {
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    part.clear();
  };
  // Skips the "C:\" prefix; flush drops the empty parts that doubled separators leave.
  for (const char c : path.substr(3)) {
    if (c == '\\' || c == '/') flush();
    else part.push_back(c);
  }
  flush();
  // The upper-cased drive letter makes "c:\work" and "C:\work" the same key; "C:\" alone resolves
  // to "C:".
  std::string resolved{static_cast<char>(std::toupper(static_cast<unsigned char>(path[0]))), ':'};
  for (const auto& p : parts) resolved += "\\" + p;
  return resolved;
}

// Drops the last part: "C:\a\b" gives "C:\a" and "C:\a" gives "C:"; "C:" has no backslash, so it
// is its own parent.
std::string FakeFileSystem::parent_of(const std::string& resolved) {
  return resolved.substr(0, resolved.rfind('\\'));
}

void FakeFileSystem::add_directory(const std::string& path) {
  const std::string resolved = *resolve(path);
  // The path must resolve, since the result is dereferenced; each prefix ending before a backslash
  // is inserted, so "C:\a\b" also adds "C:" and "C:\a".
  for (std::size_t at = resolved.find('\\'); at != std::string::npos; at = resolved.find('\\', at + 1))
    directories_.insert(resolved.substr(0, at));
  directories_.insert(resolved);
}

void FakeFileSystem::add_file(const std::string& path, std::string content, bool read_only) {
  const std::string resolved = *resolve(path);
  // resolve removes the trailing backslash, so this adds the parent and all its ancestors;
  // existing content is replaced, and a file once marked read-only stays so.
  add_directory(parent_of(resolved) + "\\");
  files_[resolved] = std::move(content);
  if (read_only) read_only_.insert(resolved);
}

bool FakeFileSystem::is_directory(const std::string& path) const {
  const auto resolved = resolve(path);
  return resolved && directories_.contains(*resolved);
}

std::optional<std::string> FakeFileSystem::file(const std::string& path) const {
  const auto resolved = resolve(path);
  if (!resolved) return std::nullopt;
  const auto found = files_.find(*resolved);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

std::expected<FileAttributes, SystemError> FakeFileSystem::attributes(std::string_view path) {
  const auto resolved = resolve(path);
  if (!resolved) return std::unexpected(win32_error(kPathNotFound));
  if (directories_.contains(*resolved)) return FileAttributes{true};
  if (files_.contains(*resolved)) return FileAttributes{false};
  // A missing path whose parent exists is file-not-found (2); one whose parent is also missing is
  // path-not-found (3).
  return std::unexpected(win32_error(directories_.contains(parent_of(*resolved)) ? kFileNotFound : kPathNotFound));
}

std::expected<std::string, SystemError> FakeFileSystem::current_directory() {
  if (fail_current_directory) return std::unexpected(*fail_current_directory);
  return working_directory_;
}

std::expected<void, SystemError> FakeFileSystem::create_directory(std::string_view path) {
  if (fail_create_directory) return std::unexpected(*fail_create_directory);
  const auto resolved = resolve(path);
  if (!resolved) return std::unexpected(win32_error(kPathNotFound));
  // An existing file or directory gives already-exists (183), and this is checked before the
  // parent.
  if (directories_.contains(*resolved) || files_.contains(*resolved))
    return std::unexpected(win32_error(kAlreadyExists));
  // Only one level is created; a missing parent gives path-not-found.
  if (!directories_.contains(parent_of(*resolved))) return std::unexpected(win32_error(kPathNotFound));
  directories_.insert(*resolved);
  return {};
}

std::expected<std::unique_ptr<OutputFile>, SystemError> FakeFileSystem::create_file(std::string_view path) {
  const auto resolved = resolve(path);
  // The parent must be a directory: a parent that is a file or is missing gives path-not-found.
  if (!resolved || !directories_.contains(parent_of(*resolved))) return std::unexpected(win32_error(kPathNotFound));
  if (directories_.contains(*resolved) || read_only_.contains(*resolved))
    return std::unexpected(win32_error(kAccessDenied));
  // Inserts the entry if it is new and truncates it if not, before any write.
  std::string& content = files_[*resolved];
  content.clear();
  return std::make_unique<FakeOutputFile>(content, *this);
}

std::expected<std::unique_ptr<RandomAccessInput>, SystemError> FakeFileSystem::open_for_reading(
    std::string_view path) {
  if (fail_open_for_reading) return std::unexpected(*fail_open_for_reading);
  // A directory has no file entry, so opening one gives file-not-found.
  const auto content = file(std::string(path));
  if (!content) return std::unexpected(win32_error(kFileNotFound));
  // The reader gets its own copy, so later writes to the same file do not change it.
  return std::make_unique<OwnedMemoryInput>(*content);
}

}  // namespace vantile::unzipper::testing
