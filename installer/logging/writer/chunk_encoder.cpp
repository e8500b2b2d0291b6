/*
 * Compresses installer log bytes into in-memory zlib chunks. Small writes collect in the front
 * buffer and reach deflate in batches, and compress() grows the output vector as needed. finish()
 * ends the stream, and reset() then reuses the same z_stream, front buffer and output vector for
 * the next chunk.
 */
#include "installer/logging/writer/chunk_encoder.h"

#include <cstring>

#include <fmt/format.h>

namespace vantile::logging {

namespace {

IoError zlib_error(const z_stream& stream, int code) {
  // zlib's own message is used when the stream has one; otherwise zError gives the text for the
  // code.
  return IoError{fmt::format("zlib error {}: {}", code, stream.msg != nullptr ? stream.msg : zError(code))};
}

}  // namespace

ChunkEncoder::ChunkEncoder() : front_(new std::uint8_t[kFrontBufferSize]) {
  output_.resize(kOutputCapacity);
  // A failed start shows at the first write, which reports it.
  (void)start_stream();
}

ChunkEncoder::~ChunkEncoder() {
  if (stream_live_) deflateEnd(&stream_);
}

std::expected<void, IoError> ChunkEncoder::start_stream() {
  // A live stream is reused through deflateReset, which keeps its memory. If the reset fails, the
  // stream is ended and set up from scratch.
  if (stream_live_) {
    if (deflateReset(&stream_) == Z_OK) return {};
    deflateEnd(&stream_);
    stream_live_ = false;
  }
  stream_ = z_stream{};
  const int code = deflateInit2(&stream_, kLevel, Z_DEFLATED, kWindowBits, 8, Z_DEFAULT_STRATEGY);
  if (code != Z_OK) return std::unexpected(zlib_error(stream_, code));
  stream_live_ = true;
  return {};
}

std::expected<void, IoError> ChunkEncoder::compress(ByteView input, int flush) {
  if (!stream_live_) {
    if (auto started = start_stream(); !started) return started;
  }
  // Marks the chunk as fed even after the front buffer empties again, so empty() stays false.
  if (!input.empty()) compressor_fed_ = true;
  stream_.next_in = const_cast<Bytef*>(input.data());
  stream_.avail_in = static_cast<uInt>(input.size());
  for (;;) {
    // The output doubles when full, for example from 1 MiB to 2 MiB, and keeps that size across
    // reset().
    if (output_size_ == output_.size()) output_.resize(output_.size() * 2);
    stream_.next_out = output_.data() + output_size_;
    stream_.avail_out = static_cast<uInt>(output_.size() - output_size_);
    const int code = deflate(&stream_, flush);
    output_size_ = output_.size() - stream_.avail_out;
    if (code == Z_STREAM_END) return {};
    if (code != Z_OK && code != Z_BUF_ERROR) return std::unexpected(zlib_error(stream_, code));
    // Done when all input is taken and zlib did not fill the output (it
    // would have more to give otherwise); finishing runs until Z_STREAM_END.
    if (flush == Z_NO_FLUSH && stream_.avail_in == 0 && stream_.avail_out != 0) return {};
    // Z_BUF_ERROR with room still left in the output means deflate can make no progress, so the
    // loop would never end. With the output full, the loop grows it and tries again.
    if (code == Z_BUF_ERROR && stream_.avail_out != 0) return std::unexpected(zlib_error(stream_, code));
  }
}

std::expected<void, IoError> ChunkEncoder::write(ByteView bytes) {
  // Example: with 8000 bytes buffered, only 192 more fit. A 300-byte write first compresses the
  // 8000, then goes into the emptied buffer. A piece that does not fit and is 8192 bytes or more
  // goes straight to the compressor.
  if (bytes.size() <= kFrontBufferSize - front_size_) {
    std::memcpy(front_.get() + front_size_, bytes.data(), bytes.size());
    front_size_ += bytes.size();
    return {};
  }
  if (front_size_ != 0) {
    if (auto flushed = compress(ByteView(front_.get(), front_size_), Z_NO_FLUSH); !flushed) return flushed;
    front_size_ = 0;
  }
  if (bytes.size() < kFrontBufferSize) {
    std::memcpy(front_.get(), bytes.data(), bytes.size());
    front_size_ = bytes.size();
    return {};
  }
  return compress(bytes, Z_NO_FLUSH);
}

std::expected<ByteView, IoError> ChunkEncoder::finish() {
  if (auto finished = compress(ByteView(front_.get(), front_size_), Z_FINISH); !finished)
    return std::unexpected(std::move(finished.error()));
  // The front buffer is cleared only after a successful finish; a failed one leaves its bytes in
  // place.
  front_size_ = 0;
  return ByteView(output_.data(), output_size_);
}

void ChunkEncoder::reset() {
  front_size_ = 0;
  compressor_fed_ = false;
  output_size_ = 0;
  (void)start_stream();
}

}  // namespace vantile::logging
