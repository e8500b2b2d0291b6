#pragma once

// One chunk of the installer log: bytes gathered in an 8 KiB front buffer
// and fed to a zlib compressor (level 6, 32 KiB window, zlib header and
// Adler-32 trailer) that writes into memory. Finishing yields one complete
// zlib stream; reset() starts the next chunk with the same allocations.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <vector>

#include "installer/logging/writer/io_error.h"
#include "installer/logging/writer/log_file_system.h"

namespace vantile::logging {

class ChunkEncoder {
 public:
  static constexpr std::size_t kFrontBufferSize = 8192;
  static constexpr std::size_t kOutputCapacity = 0x100000;
  static constexpr int kLevel = 6;
  static constexpr int kWindowBits = 15;

  ChunkEncoder();
  ~ChunkEncoder();
  ChunkEncoder(const ChunkEncoder&) = delete;
  ChunkEncoder& operator=(const ChunkEncoder&) = delete;

  // Takes the bytes: into the front buffer when they fit; otherwise the
  // front buffer is compressed first, then a piece shorter than the buffer
  // goes into it and a longer one straight to the compressor.
  std::expected<void, IoError> write(ByteView bytes);

  // Bytes in the front buffer plus compressed bytes produced for this chunk.
  std::size_t size_estimate() const noexcept { return front_size_ + output_size_; }

  // True while this chunk has taken no byte.
  bool empty() const noexcept { return front_size_ == 0 && !compressor_fed_; }

  // Compresses the front buffer and ends the stream. The view stays valid
  // until reset(). After a failure, reset() before further use.
  std::expected<ByteView, IoError> finish();

  // Forgets this chunk and starts an empty one.
  void reset();

 private:
  std::expected<void, IoError> compress(ByteView input, int flush);
  std::expected<void, IoError> start_stream();

  z_stream stream_{};
  bool stream_live_ = false;
  std::unique_ptr<std::uint8_t[]> front_;
  std::size_t front_size_ = 0;
  bool compressor_fed_ = false;
  std::vector<std::uint8_t> output_;
  std::size_t output_size_ = 0;
};

}  // namespace vantile::logging
