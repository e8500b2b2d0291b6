// libFuzzer target: our Deflate decoder against zlib's on the same bytes.
// The first byte picks the size of the input pieces; the rest is the raw
// stream. Both must agree on the output and on how the stream ends.

#include <zlib.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "installer/unzipper/zip/inflater.h"

namespace {

using namespace vantile::unzipper;

// Both decoders stop once their output reaches 1 MiB, which keeps each run short.
constexpr std::size_t kOutputLimit = 1 << 20;

enum class End { Complete, Truncated, Corrupt };

struct Outcome {
  std::string data;
  End end = End::Complete;
};

Outcome zlib_inflate(std::string_view stream) {
  Outcome outcome;
  z_stream z{};
  // Negative window bits select raw Deflate with no zlib header or trailer.
  inflateInit2(&z, -MAX_WBITS);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
  z.avail_in = static_cast<uInt>(stream.size());
  char buffer[4096];
  for (;;) {
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    const int status = inflate(&z, Z_NO_FLUSH);
    outcome.data.append(buffer, sizeof buffer - z.avail_out);
    if (status == Z_STREAM_END) break;
    // Refilling the output buffer on every call means Z_BUF_ERROR can only come from running out
    // of input mid-stream; that case and reaching the cap both count as Truncated.
    if (status == Z_BUF_ERROR || outcome.data.size() >= kOutputLimit) {
      outcome.end = End::Truncated;
      break;
    }
    if (status != Z_OK) {
      outcome.end = End::Corrupt;
      break;
    }
  }
  inflateEnd(&z);
  return outcome;
}

class PieceInput final : public zip::InflateInput {
 public:
  PieceInput(std::string_view data, std::size_t piece) : data_(data), piece_(piece) {}
  // Hands out at most piece bytes per call, then an empty span once the data is used up. Example:
  // 10 bytes with piece 4 give 4, 4, 2, then empty.
  std::expected<std::span<const std::byte>, SystemError> next_input() override {
    const std::string_view part = data_.substr(0, piece_);
    data_.remove_prefix(part.size());
    return std::as_bytes(std::span(part.data(), part.size()));
  }

 private:
  std::string_view data_;
  std::size_t piece_;
};

Outcome our_inflate(std::string_view stream, std::size_t piece) {
  Outcome outcome;
  PieceInput input(stream, piece);
  zip::Inflater inflater;
  inflater.reset(input);
  for (;;) {
    // An error counts as Corrupt, and an empty result ends the loop whether the stream was
    // complete or cut short.
    auto got = inflater.next(8192);
    if (!got) {
      outcome.end = End::Corrupt;
      break;
    }
    if (got->empty()) break;
    outcome.data.append(reinterpret_cast<const char*>(got->data()), got->size());
    if (outcome.data.size() >= kOutputLimit) {
      outcome.end = End::Truncated;
      break;
    }
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // A first byte of 0 feeds the stream in one piece, since size is larger than the stream; other
  // values give pieces of 1 to 255 bytes.
  const std::size_t piece = data[0] == 0 ? size : data[0];
  const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);
  const Outcome reference = zlib_inflate(stream);
  const Outcome ours = our_inflate(stream, piece);

  // The shared prefix must match even when one decoder stopped at the cap; lengths and endings are
  // compared only when neither reached it.
  const std::size_t common = std::min(reference.data.size(), ours.data.size());
  if (reference.data.compare(0, common, ours.data, 0, common) != 0) __builtin_trap();
  if (reference.data.size() >= kOutputLimit || ours.data.size() >= kOutputLimit) return 0;
  if (reference.data.size() != ours.data.size()) __builtin_trap();
  // zlib reports a stream that stops early as needing more input; ours
  // simply ends there.
  const End expected = reference.end == End::Truncated ? End::Complete : reference.end;
  if (ours.end != expected) __builtin_trap();
  return 0;
}
