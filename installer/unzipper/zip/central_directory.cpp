/*
 * Walks the central directory one record at a time through a buffered input that starts at the
 * directory's first record. next() parses the fixed 46-byte part and reads the name and extra
 * field into one reused buffer. It decodes the name, lets a ZIP64 extra field replace the 32-bit
 * sizes and offset, and skips the comment. Calls must follow one another, because each record is
 * read from wherever the previous call left the input's position.
 */
#include "installer/unzipper/zip/central_directory.h"

#include <array>

#include "installer/unzipper/zip/entry_name.h"
#include "installer/unzipper/zip/little_endian.h"

namespace vantile::unzipper::zip {
namespace {

constexpr std::uint32_t kCentralSignature = 0x02014b50;
constexpr std::uint16_t kZip64ExtraId = 0x0001;
constexpr std::uint16_t kUtf8Flag = 0x0800;
constexpr std::uint32_t kZip64Marker32 = 0xFFFFFFFF;
constexpr std::uint16_t kZip64Marker16 = 0xFFFF;
// Directory reads are short and sequential; the entry data has its own buffer.
constexpr std::size_t kDirectoryBufferSize = 64 * 1024;

// The ZIP64 extra field holds, in this order, the 64-bit value of each field
// whose 32-bit slot in the record is all ones, and nothing for the others.
std::expected<void, ZipError> apply_zip64_field(std::span<const std::byte> data, CentralEntry& entry,
                                                std::uint16_t start_disk) {
  // Takes the next 8 bytes as a 64-bit value and moves past them, returning false when fewer
  // remain, so a field with fewer values than the record's all-ones slots is rejected.
  const auto take_u64 = [&](std::uint64_t& value) -> bool {
    if (data.size() < 8) return false;
    value = load_u64(data.data());
    data = data.subspan(8);
    return true;
  };
  if (entry.uncompressed_size == kZip64Marker32 && !take_u64(entry.uncompressed_size))
    return std::unexpected(ZipError::invalid("ZIP64 extra field is too short"));
  if (entry.compressed_size == kZip64Marker32 && !take_u64(entry.compressed_size))
    return std::unexpected(ZipError::invalid("ZIP64 extra field is too short"));
  if (entry.local_header_offset == kZip64Marker32 && !take_u64(entry.local_header_offset))
    return std::unexpected(ZipError::invalid("ZIP64 extra field is too short"));
  // The start-disk value's 4 bytes are only required to be present; the value is not stored.
  if (start_disk == kZip64Marker16 && data.size() < 4)
    return std::unexpected(ZipError::invalid("ZIP64 extra field is too short"));
  return {};
}

std::expected<void, ZipError> apply_extra_fields(std::span<const std::byte> extra, CentralEntry& entry,
                                                 std::uint16_t start_disk) {
  // One to three trailing bytes, too few for a field header, are ignored.
  while (extra.size() >= 4) {
    const std::uint16_t id = load_u16(extra.data());
    const std::uint16_t size = load_u16(extra.data() + 2);
    // The size is compared with what follows the 4-byte header, and the loop guarantees those 4
    // bytes, so the subtraction cannot wrap. With 10 bytes left, a size of 8 fails and a size of 6
    // fits.
    if (size > extra.size() - 4) return std::unexpected(ZipError::invalid("extra field overruns its record"));
    if (id == kZip64ExtraId) {
      auto applied = apply_zip64_field(extra.subspan(4, size), entry, start_disk);
      if (!applied) return applied;
    }
    extra = extra.subspan(4 + size);
  }
  return {};
}

}  // namespace

CentralDirectoryCursor::CentralDirectoryCursor(RandomAccessInput& input,
                                               const CentralDirectoryLocation& location)
    : input_(input, kDirectoryBufferSize), location_(location) {
  input_.seek(location.offset);
}

std::expected<void, ZipError> CentralDirectoryCursor::read_field(std::size_t length) {
  field_.resize(length);
  auto got = input_.read(field_);
  if (!got) return std::unexpected(ZipError::io(got.error()));
  if (*got != length) return std::unexpected(ZipError::invalid("central directory is truncated"));
  return {};
}

std::expected<bool, ZipError> CentralDirectoryCursor::next(CentralEntry& entry) {
  // Stops after the directory's declared count, even if bytes remain in the directory.
  if (index_ == location_.entry_count) return false;
  ++index_;

  std::array<std::byte, kCentralRecordSize> fixed;
  auto got = input_.read(fixed);
  if (!got) return std::unexpected(ZipError::io(got.error()));
  if (*got != fixed.size()) return std::unexpected(ZipError::invalid("central directory is truncated"));
  const std::byte* p = fixed.data();
  if (load_u32(p) != kCentralSignature)
    return std::unexpected(ZipError::invalid("invalid central directory header signature"));

  const std::uint16_t name_length = load_u16(p + 28);
  const std::uint16_t extra_length = load_u16(p + 30);
  const std::uint16_t comment_length = load_u16(p + 32);
  const std::uint16_t start_disk = load_u16(p + 34);
  // Taken from the position after the fixed part, before any variable field is read. A fixed part
  // ending at 1000, with a 12-byte name, a 36-byte extra field and no comment, gives 1048.
  const std::uint64_t record_end = input_.position() + name_length + extra_length + comment_length;
  // location_.offset + location_.size is where the directory ends in the file, so a record
  // reaching past it is rejected before its fields are read.
  if (record_end > location_.offset + location_.size)
    return std::unexpected(ZipError::invalid("central directory entry reaches past the central directory"));

  entry.name_size = name_length;
  entry.flags = load_u16(p + 8);
  entry.method = load_u16(p + 10);
  entry.crc32 = load_u32(p + 16);
  // Sizes and the offset come first from their 32-bit slots; apply_extra_fields replaces those
  // that hold 0xFFFFFFFF.
  entry.compressed_size = load_u32(p + 20);
  entry.uncompressed_size = load_u32(p + 24);
  entry.local_header_offset = load_u32(p + 42);

  if (auto read = read_field(name_length); !read) return std::unexpected(std::move(read.error()));
  // The name is decoded before the extra field is read, because read_field reuses field_ for both.
  decode_entry_name(field_, (entry.flags & kUtf8Flag) != 0, entry.name);

  if (auto read = read_field(extra_length); !read) return std::unexpected(std::move(read.error()));
  if (auto applied = apply_extra_fields(field_, entry, start_disk); !applied)
    return std::unexpected(std::move(applied.error()));

  // Seeking skips the comment without copying it; when record_end lies inside the current buffer,
  // the buffered bytes stay in use.
  input_.seek(record_end);  // past the comment
  return true;
}

}  // namespace vantile::unzipper::zip
