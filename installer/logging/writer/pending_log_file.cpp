#include "installer/logging/writer/pending_log_file.h"

#include "installer/logging/writer/log_file_name.h"

namespace vantile::logging {

PendingLogFile::PendingLogFile(LogFileSystem& fs, std::filesystem::path folder, std::string prefix,
                               std::string suffix, std::filesystem::path path,
                               std::unique_ptr<LogFile> file) noexcept
    : fs_(&fs),
      folder_(std::move(folder)),
      prefix_(std::move(prefix)),
      suffix_(std::move(suffix)),
      path_(std::move(path)),
      file_(std::move(file)) {}

std::expected<PendingLogFile, IoError> PendingLogFile::create(LogFileSystem& fs, const std::filesystem::path& folder,
                                                              std::string_view prefix) {
  std::string suffix = log_file_suffix(fs.random_pair(), fs.unix_seconds_now());
  for (std::uint64_t counter = 1;; ++counter) {
    std::filesystem::path path = folder / temporary_log_file_name(prefix, counter, suffix);
    auto file = fs.create_new(path);
    if (file)
      return PendingLogFile(fs, folder, std::string(prefix), std::move(suffix), std::move(path), std::move(*file));
    if (!file.error().already_exists) return std::unexpected(std::move(file.error()));
  }
}

std::expected<void, IoError> PendingLogFile::append(ByteView bytes) {
  if (auto result = file_->write_all(bytes); !result) {
    // Part of the bytes may be on disk (a full disk takes what fits). Behind
    // them, the next append could not be read: a zlib stream cut short
    // spoils every stream after it, and a torn line runs into the next.
    whole_ = file_->truncate(written_).has_value();
    return result;
  }
  written_ += bytes.size();
  return {};
}

std::expected<void, IoError> PendingLogFile::finalize() && {
  file_.reset();
  std::filesystem::path target;
  for (std::uint64_t counter = 1;; ++counter) {
    target = folder_ / final_log_file_name(prefix_, counter, suffix_);
    if (!fs_->exists(target)) break;
  }
  return fs_->rename_replacing(path_, target);
}

std::expected<void, IoError> finalize_pending(std::optional<PendingLogFile>& pending) {
  if (!pending) return {};
  PendingLogFile last = std::move(*pending);
  pending.reset();
  return std::move(last).finalize();
}

std::expected<void, IoError> append_with_rotation(LogFileSystem& fs, const std::filesystem::path& folder,
                                                  std::string_view prefix, std::optional<PendingLogFile>& pending,
                                                  ByteView bytes) {
  if (!pending) {
    auto created = PendingLogFile::create(fs, folder, prefix);
    if (!created) return std::unexpected(std::move(created.error()));
    pending.emplace(std::move(*created));
  } else if (!pending->whole() || must_rotate(pending->written(), bytes.size())) {
    // A file that could not be cut back ends at its torn append; only the
    // bytes before it are readable, and nothing more goes behind it.
    if (auto finished = finalize_pending(pending); !finished) return finished;
    auto created = PendingLogFile::create(fs, folder, prefix);
    if (!created) return std::unexpected(std::move(created.error()));
    pending.emplace(std::move(*created));
  }
  return pending->append(bytes);
}

}  // namespace vantile::logging
