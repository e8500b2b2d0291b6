/*
 * Finds the central directory by reading the file's tail once and searching it backwards for the
 * end record. When a ZIP64 locator sits directly before that record, the ZIP64 end record's 64-bit
 * counts, size and offset replace the end record's values. Those values are then checked against
 * where the directory really ends in the file. The gap between the two gives the length of any
 * bytes in front of the archive, and every stored offset must be shifted by it.
 */
#include "installer/unzipper/zip/central_directory_location.h"

#include <algorithm>
#include <array>
#include <optional>
#include <vector>

#include "installer/unzipper/zip/little_endian.h"

namespace vantile::unzipper::zip {
namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64LocatorSize = 20;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kMaxCommentSize = 0xFFFF;

// The end-record fields that both record kinds share, widened to the ZIP64 sizes.
struct EndRecord {
  std::uint32_t disk;
  std::uint32_t directory_disk;
  std::uint64_t disk_entry_count;
  std::uint64_t entry_count;
  std::uint64_t directory_size;
  std::uint64_t directory_offset;
};

// Returns false rather than an error on a short read, so each caller chooses how to report it.
std::expected<bool, ZipError> read_exactly(RandomAccessInput& input, std::uint64_t offset,
                                           std::span<std::byte> out) {
  auto got = input.read_at(offset, out);
  if (!got) return std::unexpected(ZipError::io(got.error()));
  return *got == out.size();
}

// The end record closest to the end of the tail. A comment may itself hold
// the signature, so a record whose comment reaches exactly to the end of the
// file wins over one whose comment would stop short of it.
std::optional<std::size_t> find_end_record(std::span<const std::byte> tail) {
  for (const bool exact : {true, false}) {
    // Scans from the last offset where a whole 22-byte record fits down to 0; the post-decrement
    // test reaches 0 without wrapping. With a 22-byte tail, only offset 0 is tried.
    for (std::size_t at = tail.size() - kEndSize + 1; at-- > 0;) {
      if (load_u32(&tail[at]) != kEndSignature) continue;
      // Where this record's comment would stop: a record at 100 with a 5-byte comment ends at 127.
      const std::size_t end = at + kEndSize + load_u16(&tail[at + 20]);
      if (exact ? end == tail.size() : end <= tail.size()) return at;
    }
  }
  return std::nullopt;
}

EndRecord parse_end_record(const std::byte* p) {
  return EndRecord{load_u16(p + 4), load_u16(p + 6), load_u16(p + 8),
                   load_u16(p + 10), load_u32(p + 12), load_u32(p + 16)};
}

struct Zip64End {
  EndRecord record;
  std::uint64_t position;
};

// The ZIP64 end record the locator points to. An archive with bytes in
// front of it stores an offset that is short by their length; the record
// then usually sits right before the locator.
std::expected<Zip64End, ZipError> read_zip64_end(RandomAccessInput& input, std::uint64_t locator_position,
                                                 const std::byte* locator) {
  // More than one disk is rejected; a count of 0 or 1 is accepted.
  if (load_u32(locator + 16) > 1)
    return std::unexpected(ZipError::unsupported("multi-disk archives are not supported"));
  std::array<std::byte, kZip64EndSize> bytes;
  // The stored offset is tried first, then the spot 56 bytes before the locator.
  std::vector<std::uint64_t> candidates{load_u64(locator + 8)};
  if (locator_position >= kZip64EndSize) candidates.push_back(locator_position - kZip64EndSize);
  for (const std::uint64_t position : candidates) {
    // A candidate must leave room for the whole 56-byte record before the locator; the first test
    // also keeps the subtraction from wrapping.
    if (locator_position < kZip64EndSize || position > locator_position - kZip64EndSize) continue;
    auto complete = read_exactly(input, position, bytes);
    if (!complete) return std::unexpected(std::move(complete.error()));
    // A short read or a wrong signature moves on to the next candidate; only an I/O failure ends
    // the search.
    if (!*complete || load_u32(bytes.data()) != kZip64EndSignature) continue;
    const std::byte* p = bytes.data();
    return Zip64End{EndRecord{load_u32(p + 16), load_u32(p + 20), load_u64(p + 24), load_u64(p + 32),
                              load_u64(p + 40), load_u64(p + 48)},
                    position};
  }
  return std::unexpected(ZipError::invalid("ZIP64 end of central directory record not found"));
}

}  // namespace

std::expected<CentralDirectoryLocation, ZipError> locate_central_directory(RandomAccessInput& input) {
  const std::uint64_t file_size = input.size();
  if (file_size < kEndSize)
    return std::unexpected(ZipError::invalid("file is too small to be an archive"));

  // The tail also covers a ZIP64 locator in front of the longest end record.
  const auto tail_size =
      static_cast<std::size_t>(std::min<std::uint64_t>(file_size, kZip64LocatorSize + kEndSize + kMaxCommentSize));
  // The tail is at most 20 + 22 + 65535 = 65577 bytes, so a 100000-byte file is read from offset
  // 34423, and a smaller file is read whole from 0.
  const std::uint64_t tail_offset = file_size - tail_size;
  std::vector<std::byte> tail(tail_size);
  auto complete = read_exactly(input, tail_offset, tail);
  if (!complete) return std::unexpected(std::move(complete.error()));
  if (!*complete) return std::unexpected(ZipError::invalid("archive changed while it was read"));

  const auto end_at = find_end_record(tail);
  if (!end_at) return std::unexpected(ZipError::invalid("end of central directory record not found"));
  EndRecord record = parse_end_record(&tail[*end_at]);
  // In a plain archive the directory ends where the end record starts.
  std::uint64_t directory_end = tail_offset + *end_at;  // where the directory ends in the file

  if (*end_at >= kZip64LocatorSize &&
      load_u32(&tail[*end_at - kZip64LocatorSize]) == kZip64LocatorSignature) {
    auto zip64 = read_zip64_end(input, directory_end - kZip64LocatorSize, &tail[*end_at - kZip64LocatorSize]);
    if (!zip64) return std::unexpected(std::move(zip64.error()));
    record = zip64->record;
    // In a ZIP64 archive the directory ends where the ZIP64 end record starts instead.
    directory_end = zip64->position;
  }

  if (record.disk != 0 || record.directory_disk != 0 || record.disk_entry_count != record.entry_count)
    return std::unexpected(ZipError::unsupported("multi-disk archives are not supported"));
  // Written as subtractions from directory_end, so huge stored values cannot wrap a sum.
  if (record.directory_offset > directory_end || record.directory_size > directory_end - record.directory_offset)
    return std::unexpected(ZipError::invalid("central directory lies outside the archive"));
  // Each record takes at least 46 bytes, so a 460-byte directory can hold at most 10 entries.
  if (record.entry_count > record.directory_size / kCentralRecordSize)
    return std::unexpected(ZipError::invalid("central directory is too small for its entry count"));

  // Any gap between where the stored offset and size put the directory's end and where it really
  // ends counts as leading bytes. A directory stored at 5000 with size 300 that really ends at
  // 6300 means 1000 bytes lie in front of the archive.
  const std::uint64_t archive_offset = directory_end - (record.directory_offset + record.directory_size);
  // The returned offset is a file position, while entries' local header offsets stay relative to
  // archive_offset.
  return CentralDirectoryLocation{record.entry_count, archive_offset + record.directory_offset,
                                  record.directory_size, archive_offset};
}

}  // namespace vantile::unzipper::zip
