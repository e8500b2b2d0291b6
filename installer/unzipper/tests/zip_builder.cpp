/*
 * Builds ZIP archives byte by byte for the reader tests, with zlib supplying raw Deflate data and
 * CRC-32 values. build_zip walks the layout's entries once, appending each local header and body
 * to the archive and each central record to a separate directory buffer. It then appends the
 * directory, an optional ZIP64 end record with its locator, and the classic end record. Each
 * declared_* override replaces the true value only in the fields that read it, so a test can make
 * single fields lie. The leading bytes are added last, after every offset has been computed
 * against the archive alone.
 */
#include "zip_builder.h"

#include <zlib.h>

#include <stdexcept>

namespace vantile::unzipper::testing {
namespace {

// Writes little-endian, low byte first; bits above 16 are dropped, so 0x12345 writes 0x45 then
// 0x23.
void put_u16(std::string& out, std::uint64_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}
void put_u32(std::string& out, std::uint64_t value) {
  put_u16(out, value & 0xFFFF);
  put_u16(out, value >> 16 & 0xFFFF);
}
// The low 32 bits go first, keeping the whole value little-endian.
void put_u64(std::string& out, std::uint64_t value) {
  put_u32(out, value & 0xFFFFFFFF);
  put_u32(out, value >> 32);
}

// Written in classic size and offset fields when the real value sits in a ZIP64 record or field.
constexpr std::uint32_t kAllOnes32 = 0xFFFFFFFF;

// The fields a local header and a central record share, from the version
// needed to extract to the name's length.
void put_shared_fields(std::string& out, const EntryLayout& entry, std::uint16_t version, std::uint32_t crc,
                       std::uint64_t compressed_size, std::uint64_t size) {
  put_u16(out, version);
  put_u16(out, entry.flags);
  put_u16(out, entry.method);
  put_u16(out, 0);     // time
  put_u16(out, 0x21);  // date
  put_u32(out, crc);
  put_u32(out, compressed_size);
  put_u32(out, size);
  put_u16(out, entry.name.size());
}

}  // namespace

std::string deflate_raw(std::string_view data) {
  z_stream stream{};
  // Negative window bits give raw Deflate with no zlib header or trailer.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("deflateInit2");
  // deflateBound is the worst-case output size, so one Z_FINISH call must finish the stream;
  // anything else throws.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  if (deflate(&stream, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  // The buffer was sized for the worst case, so it is cut to the bytes actually produced.
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::uint32_t crc32_of(std::string_view data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// Deterministic for a given seed: a linear congruential state feeds numbered text lines, which
// repeat enough to compress without being uniform.
std::string sample_text(std::size_t size, unsigned seed) {
  std::string text;
  // Each line is at most about 20 bytes, so the extra 64 covers the last line's overshoot before
  // the cut.
  text.reserve(size + 64);
  std::uint32_t state = seed * 2654435761u + 1;
  while (text.size() < size) {
    state = state * 1664525u + 1013904223u;
    text += "line " + std::to_string(state % 977) + " value=" + std::to_string(state >> 20) + "\n";
  }
  // The last line is usually cut mid-way, so the result is exactly size bytes.
  text.resize(size);
  return text;
}

std::string build_zip(const ArchiveLayout& layout) {
  std::string archive;
  std::string directory;
  std::vector<std::pair<std::uint64_t, std::string>> written;  // each entry's local header offset and data
  for (const EntryLayout& described : layout.entries) {
    // A copy, so a sharing entry can take over its owner's data, method and stored bytes without
    // changing the layout.
    EntryLayout entry = described;
    if (entry.shares_data_of) {
      const EntryLayout& owner = layout.entries.at(*entry.shares_data_of);
      entry.data = owner.data;
      entry.method = owner.method;
      // written.at throws std::out_of_range unless shares_data_of names an earlier entry.
      entry.stored_bytes = written.at(*entry.shares_data_of).second;
    }
    // Explicit stored bytes win over everything; otherwise method 8 deflates the data and any
    // other method stores it raw.
    const std::string body = entry.stored_bytes ? *entry.stored_bytes
                             : entry.method == 8 ? deflate_raw(entry.data)
                                                 : entry.data;
    // The CRC and size always describe data, not the stored body, so a corrupt or cut body keeps
    // the true CRC.
    const std::uint32_t crc = entry.declared_crc.value_or(crc32_of(entry.data));
    const std::uint64_t size = entry.declared_size.value_or(entry.data.size());
    // A sharing entry points at its owner's local header, so both central records name the same
    // bytes.
    const std::uint64_t offset = entry.shares_data_of ? written.at(*entry.shares_data_of).first : archive.size();
    const std::uint64_t compressed_size = entry.declared_compressed_size.value_or(body.size());
    const std::uint16_t version = entry.zip64_extra ? 45 : 20;
    written.emplace_back(offset, body);

    std::string zip64;
    // The field's size word is 24, the three 8-byte values that follow: size, compressed size and
    // local header offset.
    if (entry.zip64_extra) {
      put_u16(zip64, 0x0001);
      put_u16(zip64, 24);
      put_u64(zip64, size);
      put_u64(zip64, compressed_size);
      put_u64(zip64, offset);
    }

    // A sharing entry writes no local header or data of its own.
    if (!entry.shares_data_of) {
      put_u32(archive, entry.bad_local_signature ? 0x04034b51 : 0x04034b50);
      // The local header always carries the body's real length; declared_compressed_size reaches
      // only the central record.
      put_shared_fields(archive, entry, version, crc, body.size(), size);
      put_u16(archive, entry.local_extra.size());
      archive += entry.name;
      archive += entry.local_extra;
      archive += body;
    }

    // The ZIP64 field comes first, then any extra bytes the test appends.
    const std::string extra = zip64 + entry.central_extra;
    put_u32(directory, 0x02014b50);
    put_u16(directory, version);  // made by
    // With a ZIP64 field, the classic sizes and the offset below hold all ones so the reader must
    // take them from the field.
    put_shared_fields(directory, entry, version, crc, entry.zip64_extra ? kAllOnes32 : compressed_size,
                      entry.zip64_extra ? kAllOnes32 : size);
    put_u16(directory, extra.size());
    put_u16(directory, 0);
    put_u16(directory, 0);
    put_u16(directory, 0);
    put_u32(directory, 0);
    put_u32(directory, entry.zip64_extra ? kAllOnes32 : offset);
    directory += entry.name;
    directory += extra;
  }

  // Offsets here count from the archive's start without the leading bytes, which are only
  // prepended at the end.
  const std::uint64_t directory_offset = layout.declared_directory_offset.value_or(archive.size());
  const std::uint64_t count = layout.declared_entry_count.value_or(layout.entries.size());
  archive += directory;

  // The ZIP64 end record holds the full count, size and offset; the locator after it points back
  // at that record's position.
  if (layout.zip64_end) {
    const std::uint64_t end64_offset = archive.size();
    put_u32(archive, 0x06064b50);
    put_u64(archive, 44);
    put_u16(archive, 45);
    put_u16(archive, 45);
    // disk_number goes into the ZIP64 record too, so a split archive is declared in either form.
    put_u32(archive, layout.disk_number);
    put_u32(archive, 0);
    put_u64(archive, count);
    put_u64(archive, count);
    put_u64(archive, directory.size());
    put_u64(archive, directory_offset);
    put_u32(archive, 0x07064b50);
    put_u32(archive, 0);
    put_u64(archive, end64_offset);
    put_u32(archive, 1);
  }

  put_u32(archive, 0x06054b50);
  // With ZIP64 end records, every classic field is all ones and the reader must follow the
  // locator.
  put_u16(archive, layout.zip64_end ? 0xFFFF : layout.disk_number);
  put_u16(archive, layout.zip64_end ? 0xFFFF : 0);
  put_u16(archive, layout.zip64_end ? 0xFFFF : count);
  put_u16(archive, layout.zip64_end ? 0xFFFF : count);
  put_u32(archive, layout.zip64_end ? kAllOnes32 : directory.size());
  put_u32(archive, layout.zip64_end ? kAllOnes32 : directory_offset);
  put_u16(archive, layout.comment.size());
  archive += layout.comment;
  // Prepending last leaves every stored offset short by the length of leading, which the reader
  // has to detect.
  return layout.leading + archive;
}

}  // namespace vantile::unzipper::testing
