/*
 * Decodes bytes as zlib-wrapped streams placed back to back, keeping each stream's text and
 * compressed length. On bad or leftover data it fails the test and returns the streams decoded so
 * far.
 */
#include "installer/logging/writer/tests/zlib_streams.h"

#include <gtest/gtest.h>
#include <zlib.h>

namespace vantile::logging::testing {

std::vector<InflatedStream> inflate_streams(std::string_view bytes) {
  std::vector<InflatedStream> streams;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    z_stream stream{};
    // Window bits 15 expects a zlib header and trailer, not raw Deflate.
    if (inflateInit2(&stream, 15) != Z_OK) {
      ADD_FAILURE() << "inflateInit2 failed";
      return streams;
    }
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + offset));
    stream.avail_in = static_cast<uInt>(bytes.size() - offset);
    std::string text;
    char buffer[65536];
    int code = Z_OK;
    // Any code other than Z_OK ends the loop, including Z_BUF_ERROR when input runs out
    // mid-stream; the code is judged below.
    while (code == Z_OK) {
      stream.next_out = reinterpret_cast<Bytef*>(buffer);
      stream.avail_out = sizeof buffer;
      code = inflate(&stream, Z_NO_FLUSH);
      text.append(buffer, sizeof buffer - stream.avail_out);
    }
    // The count covers only what inflate took, so the next stream starts right after this one's
    // trailer.
    const std::size_t consumed = bytes.size() - offset - stream.avail_in;
    inflateEnd(&stream);
    if (code != Z_STREAM_END) {
      ADD_FAILURE() << "no complete zlib stream at offset " << offset << " (zlib code " << code << ")";
      return streams;
    }
    streams.push_back({std::move(text), consumed});
    offset += consumed;
  }
  return streams;
}

std::string inflate_all(std::string_view bytes) {
  std::string text;
  for (const auto& stream : inflate_streams(bytes)) text += stream.text;
  return text;
}

}  // namespace vantile::logging::testing
