#pragma once

// Reading one entry's data: its local header, then the stored or Deflate
// data, checked against the entry's CRC-32 when it ends. The reader never
// yields more than the entry's declared uncompressed size: it stops there
// and the CRC-32 check decides. One reader serves every entry of an archive
// in turn, so the inflate state and the buffer are allocated once.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "installer/unzipper/zip/buffered_input.h"
#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

enum class EntryReadErrorKind {
  Io,               // reading the archive failed
  CorruptDeflate,   // "corrupt deflate stream"
  InvalidChecksum,  // "Invalid checksum"
};

struct EntryReadError {
  EntryReadErrorKind kind;
  SystemError system;  // for Io

  std::string_view text() const noexcept;
};

class EntryReader {
 public:
  // Data is read in pieces of this size from the archive.
  static constexpr std::size_t kInputBufferSize = 128 * 1024;

  EntryReader(RandomAccessInput& input, std::uint64_t archive_offset);
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;
  ~EntryReader();

  // Starts on `entry`: refuses encrypted entries and methods other than
  // stored and Deflate, and finds the data past the local header.
  std::expected<void, ZipError> start(const CentralEntry& entry);

  // Up to out.size() bytes of the entry's data. 0 at its end, once the
  // CRC-32 matched; a mismatch is reported instead, by every later call too.
  std::expected<std::size_t, EntryReadError> read(std::span<std::byte> out);

 private:
  std::expected<std::size_t, EntryReadError> copy_stored(std::span<std::byte> out);
  std::expected<std::size_t, EntryReadError> inflate_into(std::span<std::byte> out);
  // The compressed bytes at hand, at most what is left of the entry; empty at the end.
  std::expected<std::span<const std::byte>, EntryReadError> next_input();
  std::expected<std::size_t, EntryReadError> finish() const;

  BufferedInput input_;
  std::uint64_t archive_offset_;
  z_stream inflater_{};
  bool inflater_ready_ = false;

  std::uint16_t method_ = kMethodStored;
  std::uint64_t remaining_in_ = 0;
  std::uint64_t remaining_out_ = 0;
  std::uint32_t expected_crc_ = 0;
  std::uint32_t crc_ = 0;
  bool stream_ended_ = false;  // the Deflate stream reached its end marker
  bool data_ended_ = true;
};

}  // namespace vantile::unzipper::zip
