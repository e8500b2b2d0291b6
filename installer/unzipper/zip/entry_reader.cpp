#include "installer/unzipper/zip/entry_reader.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <new>

#include "installer/unzipper/zip/little_endian.h"

namespace vantile::unzipper::zip {
namespace {

constexpr std::uint32_t kLocalSignature = 0x04034b50;
constexpr std::size_t kLocalHeaderSize = 30;

}  // namespace

std::string_view EntryReadError::text() const noexcept {
  switch (kind) {
    case EntryReadErrorKind::Io: return system.text;
    case EntryReadErrorKind::CorruptDeflate: return "corrupt deflate stream";
    case EntryReadErrorKind::InvalidChecksum: return "Invalid checksum";
  }
  return {};
}

EntryReader::EntryReader(RandomAccessInput& input, std::uint64_t archive_offset)
    : input_(input, kInputBufferSize), archive_offset_(archive_offset) {}

EntryReader::~EntryReader() {
  if (inflater_ready_) ::inflateEnd(&inflater_);
}

std::expected<void, ZipError> EntryReader::start(const CentralEntry& entry) {
  data_ended_ = true;
  if (entry.encrypted()) return std::unexpected(ZipError::unsupported("Password required to decrypt file"));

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

  if (entry.method == kMethodDeflated) {
    const int status = inflater_ready_ ? ::inflateReset(&inflater_) : ::inflateInit2(&inflater_, -MAX_WBITS);
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    inflater_ready_ = true;
  } else if (entry.method != kMethodStored) {
    return std::unexpected(ZipError::unsupported("Compression method not supported"));
  }

  method_ = entry.method;
  remaining_in_ = entry.compressed_size;
  remaining_out_ = entry.uncompressed_size;
  expected_crc_ = entry.crc32;
  crc_ = 0;
  stream_ended_ = false;
  data_ended_ = false;
  return {};
}

std::expected<std::size_t, EntryReadError> EntryReader::read(std::span<std::byte> out) {
  if (out.empty()) return 0;
  if (data_ended_) return finish();

  const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(out.size(), remaining_out_));
  std::size_t produced = 0;
  if (want != 0 && !stream_ended_) {
    auto got = method_ == kMethodStored ? copy_stored(out.first(want)) : inflate_into(out.first(want));
    if (!got) {
      data_ended_ = true;
      crc_ = ~expected_crc_;  // a later call must not report success
      return got;
    }
    produced = *got;
  }
  if (produced == 0) {
    data_ended_ = true;
    return finish();
  }
  crc_ = static_cast<std::uint32_t>(
      ::crc32(crc_, reinterpret_cast<const Bytef*>(out.data()), static_cast<uInt>(produced)));
  remaining_out_ -= produced;
  return produced;
}

std::expected<std::size_t, EntryReadError> EntryReader::finish() const {
  if (crc_ != expected_crc_) return std::unexpected(EntryReadError{EntryReadErrorKind::InvalidChecksum, {}});
  return 0;
}

std::expected<std::span<const std::byte>, EntryReadError> EntryReader::next_input() {
  if (remaining_in_ == 0) return std::span<const std::byte>{};
  auto available = input_.peek(static_cast<std::size_t>(std::min<std::uint64_t>(remaining_in_, kInputBufferSize)));
  if (!available) return std::unexpected(EntryReadError{EntryReadErrorKind::Io, std::move(available.error())});
  // An archive that ends early ends the entry's data early; the CRC-32
  // check then decides.
  if (available->empty()) remaining_in_ = 0;
  return *available;
}

std::expected<std::size_t, EntryReadError> EntryReader::copy_stored(std::span<std::byte> out) {
  auto input = next_input();
  if (!input) return std::unexpected(std::move(input.error()));
  const std::size_t count = std::min(out.size(), input->size());
  std::memcpy(out.data(), input->data(), count);
  input_.consume(count);
  remaining_in_ -= count;
  return count;
}

std::expected<std::size_t, EntryReadError> EntryReader::inflate_into(std::span<std::byte> out) {
  inflater_.next_out = reinterpret_cast<Bytef*>(out.data());
  inflater_.avail_out = static_cast<uInt>(out.size());
  while (inflater_.avail_out != 0) {
    auto input = next_input();
    if (!input) return std::unexpected(std::move(input.error()));
    inflater_.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(input->data()));
    inflater_.avail_in = static_cast<uInt>(input->size());
    const int status = ::inflate(&inflater_, Z_NO_FLUSH);
    const std::size_t consumed = input->size() - inflater_.avail_in;
    input_.consume(consumed);
    remaining_in_ -= consumed;

    if (status == Z_STREAM_END) {
      stream_ended_ = true;  // whatever the entry declared, its data ends here
      break;
    }
    // No progress possible: the compressed data ran out before the stream
    // ended. The data ends here and the CRC-32 check decides.
    if (status == Z_BUF_ERROR) break;
    if (status == Z_MEM_ERROR) throw std::bad_alloc();
    if (status != Z_OK) return std::unexpected(EntryReadError{EntryReadErrorKind::CorruptDeflate, {}});
  }
  return out.size() - inflater_.avail_out;
}

}  // namespace vantile::unzipper::zip
