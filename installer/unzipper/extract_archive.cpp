/*
 * Extracts a ZIP archive. It first checks the archive, the current directory and the target, then
 * walks the central directory with a cursor, streaming each entry through one reused EntryReader
 * into a path under the target. System, ZIP and entry-read errors become ExtractError through the
 * fail helpers, and the first one returns at once. Entries whose names fail is_safe_entry_name are
 * skipped. Directory entries become directories, and other entries become files written in
 * kPieceSize pieces.
 */
#include "installer/unzipper/extract_archive.h"

#include <fmt/format.h>

#include "installer/unzipper/create_directories.h"
#include "installer/unzipper/path_components.h"
#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/entry_reader.h"
#include "installer/unzipper/zip/zip_archive.h"
#include "vantile/events/debug_text.h"
#include "vantile/events/log.h"

namespace vantile::unzipper {
namespace {

using events::debug_text;
using events::kv;

std::unexpected<ExtractError> fail(ExtractErrorKind kind, std::string text) {
  return std::unexpected(ExtractError{kind, std::move(text)});
}

std::unexpected<ExtractError> fail(const SystemError& error) {
  return std::unexpected(ExtractError::from_system(error));
}

std::unexpected<ExtractError> entry_failed(const zip::ZipError& error) {
  return fail(ExtractErrorKind::InvalidData, fmt::format("Failed to read file from archive: {}", error.display_text()));
}

// Creates (or truncates) the file. Creating it first and making its parent
// only when that fails for a missing directory saves a look-up per entry;
// a parent that exists but cannot hold the file keeps the first error.
std::expected<std::unique_ptr<OutputFile>, SystemError> create_output_file(FileSystem& file_system,
                                                                         std::string_view path) {
  auto file = file_system.create_file(path);
  if (file || file.error().kind != SystemErrorKind::NotFound) return file;
  const auto parent = parent_path(path);
  // No parent, an empty parent, or a parent that already exists means creating directories cannot
  // cure the NotFound, so the first error is kept. Example: creating "t/a/b.txt" gives NotFound
  // and "t/a" is missing, so "t/a" is made and the create is retried once.
  if (!parent || parent->empty() || file_system.attributes(*parent)) return file;
  if (auto made = create_directories(file_system, *parent); !made) return std::unexpected(std::move(made.error()));
  return file_system.create_file(path);
}

std::expected<void, ExtractError> write_entry(FileSystem& file_system, std::string_view path,
                                              zip::EntryReader& reader) {
  auto file = create_output_file(file_system, path);
  if (!file) return fail(file.error());
  // Copies until the reader returns an empty piece, which marks the entry's end; read failures
  // keep their kind through from_entry_read.
  for (;;) {
    auto piece = reader.next_piece(kPieceSize);
    if (!piece) return std::unexpected(ExtractError::from_entry_read(piece.error()));
    if (piece->empty()) return {};
    if (auto written = (*file)->write(*piece); !written) return fail(written.error());
  }
}

}  // namespace

std::expected<void, ExtractError> extract_archive(const Args& args, FileSystem& file_system) {
  if (!file_system.attributes(args.archive))
    return fail(ExtractErrorKind::NotFound, fmt::format("Archive file not found: {}", debug_text(args.archive)));

  auto working_directory = file_system.current_directory();
  if (!working_directory)
    return fail(ExtractErrorKind::Other,
                fmt::format("Failed to get current directory: {}", working_directory.error().text));

  // A missing target ends the run here, before anything is written: the one
  // caller always passes an existing directory, and a mistyped target should
  // not turn into a new directory tree.
  if (!file_system.attributes(args.target))
    return fail(ExtractErrorKind::NotFound, fmt::format("Target directory not found: {}", debug_text(args.target)));

  // Checked before the archive is opened, so a target outside the current directory writes
  // nothing.
  if (!path_starts_with(args.target, *working_directory))
    return fail(ExtractErrorKind::InvalidInput,
                fmt::format("Target directory is not a child of the current directory: {} is not a child of {}",
                            debug_text(args.target), debug_text(*working_directory)));

  auto archive = file_system.open_for_reading(args.archive);
  if (!archive) return fail(archive.error());

  const auto location = zip::open_archive(**archive);
  if (!location)
    return fail(ExtractErrorKind::InvalidData,
                fmt::format("Failed to open ZIP archive: {}", location.error().display_text()));

  // The cursor and the reader share the opened archive; entry is refilled by each call to next.
  zip::CentralDirectoryCursor cursor(**archive, *location);
  zip::EntryReader reader(**archive, location->archive_offset);
  zip::CentralEntry entry;
  std::string output_path;
  for (;;) {
    auto more = cursor.next(entry);
    if (!more) return entry_failed(more.error());
    if (!*more) break;
    // The reader is started before the name check, so an entry whose start fails ends the run even
    // if its name would have been skipped.
    if (auto started = reader.start(entry); !started) return entry_failed(started.error());
    if (!is_safe_entry_name(entry.name)) continue;  // skipped without a word

    // output_path is reassigned for each entry, reusing its buffer.
    output_path = join_path(args.target, entry.name, file_system.preferred_separator());
    if (entry.is_directory()) {
      if (auto made = create_directories(file_system, output_path); !made) return fail(made.error());
    } else if (auto written = write_entry(file_system, output_path, reader); !written) {
      return written;
    }
    VANTILE_LOG(Info, kLogModule, "Extracted: {:?}", kv("outpath", debug_text(output_path)));
  }

  VANTILE_LOG(Info, kLogModule, "Successfully extracted {:?} to {:?}", kv("archive_path", debug_text(args.archive)),
              kv("target_dir", debug_text(args.target)));
  return {};
}

}  // namespace vantile::unzipper
