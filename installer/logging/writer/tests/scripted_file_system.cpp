/*
 * Wraps the system log file system so each operation first consumes a pending injected failure, if
 * any, and otherwise delegates to the system. Successful creations and renames are recorded in
 * order. Randomness and time come from the test's queue or fixed value when set. Files from
 * create_new are wrapped so that their writes and truncations use the same counters, held by
 * reference, so the file system must outlive every file it hands out.
 */
#include "installer/logging/writer/tests/scripted_file_system.h"

#include <algorithm>

namespace vantile::logging::testing {

namespace {

class ScriptedFile final : public LogFile {
 public:
  ScriptedFile(std::unique_ptr<LogFile> inner, ScriptedFileSystem& fs) : inner_(std::move(inner)), fs_(fs) {}
  // A failing write first passes on min(failed_write_keeps, size) bytes. With 10 to keep and a
  // 4-byte write, all 4 are written and the injected error still comes back, as a full disk leaves
  // a partial write. A real error on that partial write is returned instead.
  std::expected<void, IoError> write_all(ByteView bytes) override {
    if (fs_.failing_writes > 0) {
      --fs_.failing_writes;
      if (auto kept = inner_->write_all(bytes.first(std::min(fs_.failed_write_keeps, bytes.size()))); !kept)
        return kept;
      return std::unexpected(ScriptedFileSystem::injected_error());
    }
    return inner_->write_all(bytes);
  }
  std::expected<void, IoError> truncate(std::uint64_t size) override {
    if (fs_.failing_truncations > 0) {
      --fs_.failing_truncations;
      return std::unexpected(ScriptedFileSystem::injected_error());
    }
    return inner_->truncate(size);
  }

 private:
  std::unique_ptr<LogFile> inner_;
  ScriptedFileSystem& fs_;
};

}  // namespace

std::expected<void, IoError> ScriptedFileSystem::create_directories(const std::filesystem::path& folder) {
  return system_log_file_system().create_directories(folder);
}

// An injected failure returns before touching the disk, so that path is not added to created; a
// real system failure also goes unrecorded.
std::expected<std::unique_ptr<LogFile>, IoError> ScriptedFileSystem::create_new(const std::filesystem::path& path) {
  if (failing_creations > 0) {
    --failing_creations;
    return std::unexpected(injected_error());
  }
  auto file = system_log_file_system().create_new(path);
  if (!file) return file;
  created.push_back(path);
  return std::make_unique<ScriptedFile>(std::move(*file), *this);
}

bool ScriptedFileSystem::exists(const std::filesystem::path& path) { return system_log_file_system().exists(path); }

std::expected<void, IoError> ScriptedFileSystem::rename_replacing(const std::filesystem::path& from,
                                                                  const std::filesystem::path& to) {
  if (failing_renames > 0) {
    --failing_renames;
    return std::unexpected(injected_error());
  }
  auto result = system_log_file_system().rename_replacing(from, to);
  if (result) renamed.emplace_back(from, to);
  return result;
}

std::array<std::uint8_t, 2> ScriptedFileSystem::random_pair() {
  // An empty queue falls back to the system's randomness, so a test scripts only the values it
  // needs.
  if (randoms.empty()) return system_log_file_system().random_pair();
  const auto next = randoms.front();
  randoms.pop_front();
  return next;
}

std::uint64_t ScriptedFileSystem::unix_seconds_now() {
  return fixed_time ? *fixed_time : system_log_file_system().unix_seconds_now();
}

}  // namespace vantile::logging::testing
