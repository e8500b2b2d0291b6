/*
 * Reads one entry's data at a time. start() checks the local header at the central record's
 * offset, skips its variable fields and prepares either stored copying or the inflater.
 * next_piece() then hands out pieces no larger than asked and never past the declared uncompressed
 * size, keeping a running CRC-32 that is checked against the central record once the data ends.
 * next_input() hands out compressed bytes in buffer-sized runs, drawn from the same
 * compressed-byte budget as stored pieces.
 */
#include "installer/unzipper/zip/entry_reader.h"

#include <algorithm>
#include <array>
#include <limits>

#include "installer/unzipper/zip/crc32.h"
#include "installer/unzipper/zip/little_endian.h"

namespace vantile::unzipper::zip {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;

}  // namespace

EntryReader::EntryReader(RandomAccessInput& input, std::uint64_t archive_offset)
    : input_(input, kInputBufferSize), archive_offset_(archive_offset) {}

std::expected<void, ZipError> EntryReader::start(const CentralEntry& entry) {
  // Set first, so any early return below leaves the reader ended and next_piece produces no data.
  data_ended_ = true;
  if (entry.encrypted()) return std::unexpected(ZipError::unsupported("Password required to decrypt file"));

  // Keeps the sum archive_offset_ + local_header_offset from wrapping.
  if (entry.local_header_offset > std::numeric_limits<std::uint64_t>::max() - archive_offset_)
    return std::unexpected(ZipError::invalid("local file header offset is out of range"));
  input_.seek(archive_offset_ + entry.local_header_offset);
  std::array<std::byte, kLocalHeaderSize> header;
  auto got = input_.read(header);
  if (!got) return std::unexpected(ZipError::io(got.error()));
  if (*got != header.size() || load_u32(header.data()) != kLocalSignature)
    return std::unexpected(ZipError::invalid("invalid local file header"));
  // The local name and extra field may differ in length from the central
  // record's; the data follows them.
  input_.consume(std::size_t{load_u16(&header[26])} + load_u16(&header[28]));

  // Checked after the header, so a bad header is reported before an unsupported method.
  if (entry.method != kMethodStored && entry.method != kMethodDeflated)
    return std::unexpected(ZipError::unsupported("Compression method not supported"));
  method_ = entry.method;
  remaining_in_ = entry.compressed_size;
  remaining_out_ = entry.uncompressed_size;
  expected_crc_ = entry.crc32;
  crc_ = 0;
  data_ended_ = false;
  if (method_ == kMethodDeflated) inflater_.reset(*this);
  return {};
}

std::expected<std::span<const std::byte>, SystemError> EntryReader::take_input(std::size_t limit) {
  // Once the compressed budget is spent, an empty view signals the end without touching the input.
  if (remaining_in_ == 0) return std::span<const std::byte>{};
  auto available = input_.peek(static_cast<std::size_t>(std::min<std::uint64_t>(remaining_in_, limit)));
  if (!available) return available;
  input_.consume(available->size());
  // An archive that ends early ends the entry's data early; the CRC-32
  // check then decides.
  remaining_in_ = available->empty() ? 0 : remaining_in_ - available->size();
  return available;
}

std::expected<std::span<const std::byte>, SystemError> EntryReader::next_input() {
  return take_input(kInputBufferSize);
}

std::expected<std::span<const std::byte>, EntryReadError> EntryReader::next_piece(std::size_t max_size) {
  if (data_ended_) return finish();
  // Asked for 65536 bytes with 1000 left to produce, the piece is at most 1000; once
  // remaining_out_ reaches 0, limit is 0 and the entry ends.
  const auto limit = static_cast<std::size_t>(std::min<std::uint64_t>(max_size, remaining_out_));
  std::span<const std::byte> piece;
  if (limit != 0) {
    std::expected<std::span<const std::byte>, EntryReadError> got;
    if (method_ == kMethodDeflated) {
      got = inflater_.next(limit);
    } else if (auto stored = take_input(limit)) {
      got = *stored;
    } else {
      got = std::unexpected(EntryReadError{EntryReadErrorKind::Io, std::move(stored.error())});
    }
    if (!got) {
      data_ended_ = true;
      crc_ = ~expected_crc_;  // a later call must not report success
      return got;
    }
    piece = *got;
  }
  // An empty piece, whether from reaching the declared size or from running out of input, ends the
  // data and turns to the checksum.
  if (piece.empty()) {
    data_ended_ = true;
    return finish();
  }
  crc_ = update_crc32(crc_, piece);
  remaining_out_ -= piece.size();
  return piece;
}

std::expected<std::span<const std::byte>, EntryReadError> EntryReader::finish() {
  // A mismatch, including one forced after an error, reports an invalid checksum; otherwise an
  // empty view marks a finished entry.
  if (crc_ != expected_crc_) return std::unexpected(EntryReadError{EntryReadErrorKind::InvalidChecksum, {}});
  return std::span<const std::byte>{};
}

}  // namespace vantile::unzipper::zip
