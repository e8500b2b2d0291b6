#pragma once

// Reading one entry's data: its local header, then the stored or Deflate
// data, checked against the entry's CRC-32 when it ends. The reader never
// yields more than the entry's declared uncompressed size: it stops there
// and the CRC-32 check decides. One reader serves every entry of an archive
// in turn, so its buffers and decoder are allocated once.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "installer/unzipper/zip/buffered_input.h"
#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/entry_read_error.h"
#include "installer/unzipper/zip/inflater.h"
#include "installer/unzipper/zip/zip_error.h"

namespace vantile::unzipper::zip {

class EntryReader : private InflateInput {
 public:
  // Compressed data is read from the archive in pieces of this size.
  static constexpr std::size_t kInputBufferSize = 128 * 1024;

  EntryReader(RandomAccessInput& input, std::uint64_t archive_offset);
  EntryReader(const EntryReader&) = delete;
  EntryReader& operator=(const EntryReader&) = delete;

  // Starts on `entry`: refuses encrypted entries and methods other than
  // stored and Deflate, and finds the data past the local header.
  std::expected<void, ZipError> start(const CentralEntry& entry);

  // The next piece of the entry's data, at most `max_size` bytes, valid until
  // the next call. Empty at the end, once the CRC-32 matched; a mismatch is
  // reported instead, by every later call too.
  std::expected<std::span<const std::byte>, EntryReadError> next_piece(std::size_t max_size);

 private:
  std::expected<std::span<const std::byte>, SystemError> next_input() override;
  // Up to `limit` compressed bytes of what is left, straight from the buffer.
  std::expected<std::span<const std::byte>, SystemError> take_input(std::size_t limit);
  std::expected<std::span<const std::byte>, EntryReadError> finish();

  BufferedInput input_;
  std::uint64_t archive_offset_;
  Inflater inflater_;

  std::uint16_t method_ = kMethodStored;
  std::uint64_t remaining_in_ = 0;
  std::uint64_t remaining_out_ = 0;
  std::uint32_t expected_crc_ = 0;
  std::uint32_t crc_ = 0;
  bool data_ended_ = true;
};

}  // namespace vantile::unzipper::zip
