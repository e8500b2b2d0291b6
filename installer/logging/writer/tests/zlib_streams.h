#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vantile::logging::testing {

struct InflatedStream {
  std::string text;             // the stream's uncompressed bytes
  std::size_t compressed_size;  // header and trailer included
};

// Reads bytes as complete zlib streams back to back. Anything else (a cut
// stream, bytes between or after streams) fails the current test.
std::vector<InflatedStream> inflate_streams(std::string_view bytes);

// The concatenated text of all streams.
std::string inflate_all(std::string_view bytes);

}  // namespace vantile::logging::testing
