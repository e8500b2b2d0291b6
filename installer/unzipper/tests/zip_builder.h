#pragma once

// Hand-made ZIP archives for tests: every field the reader looks at can be
// set, including the ones no well-behaved writer gets wrong.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantile::unzipper::testing {

// Raw Deflate (no zlib header), as ZIP entries hold it.
std::string deflate_raw(std::string_view data);

std::uint32_t crc32_of(std::string_view data);

struct EntryLayout {
  std::string name;
  std::string data;
  std::uint16_t method = 8;  // Deflate
  std::uint16_t flags = 0;
  // Bytes stored as the entry's data instead of `data` compressed by `method`.
  std::optional<std::string> stored_bytes;
  std::optional<std::uint32_t> declared_crc;   // instead of the CRC-32 of `data`
  std::optional<std::uint64_t> declared_size;  // instead of the size of `data`
  bool zip64_extra = false;  // sizes and local header offset in a ZIP64 extra field
  std::string local_extra;   // an extra field in the local header only
  std::string central_extra;  // appended to the central record's extra field
  bool bad_local_signature = false;
  // Instead of the size of the bytes stored, in the central record only.
  std::optional<std::uint64_t> declared_compressed_size;
  // The index of an earlier entry whose local header and data this entry's
  // central record points at; the entry then has none of its own, and its
  // `data`, `method` and sizes are that entry's.
  std::optional<std::size_t> shares_data_of;
};

struct ArchiveLayout {
  std::vector<EntryLayout> entries;
  std::string leading;  // bytes in front of the archive; stored offsets ignore them
  std::string comment;
  bool zip64_end = false;  // ZIP64 end record and locator; the classic record holds all ones
  std::optional<std::uint64_t> declared_entry_count;
  std::optional<std::uint64_t> declared_directory_offset;
  std::uint16_t disk_number = 0;
};

std::string build_zip(const ArchiveLayout& layout);

inline std::span<const std::byte> as_bytes(std::string_view text) {
  return std::as_bytes(std::span(text.data(), text.size()));
}

// A text of `size` bytes that compresses well but not trivially.
std::string sample_text(std::size_t size, unsigned seed = 1);

}  // namespace vantile::unzipper::testing
