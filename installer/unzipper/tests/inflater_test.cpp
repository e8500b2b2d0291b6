// The Deflate decoder against zlib's compressor: every block type and
// strategy, input arriving in pieces of any size, output longer than the
// decoder's buffer, and damaged or cut streams.

#include <gtest/gtest.h>
#include <zlib.h>

#include <random>
#include <string>
#include <vector>

#include "installer/unzipper/zip/inflater.h"
#include "zip_builder.h"

namespace vantile::unzipper::zip {
namespace {

// Hands out the compressed bytes in pieces of a fixed size, optionally
// failing instead of handing out the last piece.
class PieceInput final : public InflateInput {
 public:
  PieceInput(std::string_view data, std::size_t piece, bool fail_at_end = false)
      : data_(data), piece_(piece), fail_at_end_(fail_at_end) {}
  std::expected<std::span<const std::byte>, SystemError> next_input() override {
    // With fail_at_end set, the call that would hand out the last piece, or any call once data_ is
    // empty, fails with an Other error of code 23 instead.
    if (fail_at_end_ && data_.size() <= piece_) return std::unexpected(SystemError{SystemErrorKind::Other, 23, "bad"});
    const std::string_view part = data_.substr(0, piece_);
    // Once data_ is used up, each call returns an empty span.
    data_.remove_prefix(part.size());
    return testing::as_bytes(part);
  }

 private:
  std::string_view data_;
  std::size_t piece_;
  bool fail_at_end_;
};

// What a full decode produced: the bytes handed out and, if it stopped on a failure, that
// failure's kind.
struct Inflated {
  std::string data;
  std::optional<EntryReadErrorKind> error;
};

// Calls next until it returns an empty piece, which ends the stream, or an error, which is kept
// along with the bytes decoded before it.
Inflated inflate_all(std::string_view compressed, std::size_t input_piece, std::size_t output_piece = 8192,
                     bool fail_at_end = false) {
  PieceInput input(compressed, input_piece, fail_at_end);
  Inflater inflater;
  inflater.reset(input);
  Inflated result;
  for (;;) {
    auto got = inflater.next(output_piece);
    if (!got) {
      result.error = got.error().kind;
      return result;
    }
    if (got->empty()) return result;
    // No piece may be longer than asked for.
    EXPECT_LE(got->size(), output_piece);
    result.data.append(reinterpret_cast<const char*>(got->data()), got->size());
  }
}

std::string compress(std::string_view data, int level, int strategy, std::size_t flush_every = 0) {
  z_stream stream{};
  // Negative window bits give a raw Deflate stream with no zlib header or trailer; 8 is zlib's
  // default memory level.
  deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, strategy);
  // Room for the bound plus 64 bytes per started 1,000 input bytes, for the markers that sync
  // flushes add; for 300,000 bytes that is 19,264 extra.
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 64 * (data.size() / 1000 + 1), '\0');
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  std::size_t at = 0;
  do {
    // With flush_every 0 all input goes in one call; otherwise 300,000 bytes at 777 go in as 386
    // full steps and one of 78.
    const std::size_t step = flush_every ? std::min(flush_every, data.size() - at) : data.size() - at;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + at));
    stream.avail_in = static_cast<uInt>(step);
    at += step;
    // Each sync flush ends with an empty stored block and the last step finishes the stream; empty
    // input still runs once with Z_FINISH and gives a valid empty stream.
    deflate(&stream, at == data.size() ? Z_FINISH : Z_SYNC_FLUSH);
  } while (at < data.size());
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

std::string random_bytes(std::size_t size) {
  // A fixed seed gives the same bytes on every run, and they barely compress.
  std::mt19937 random(5);
  std::string out(size, '\0');
  for (auto& c : out) c = static_cast<char>(random());
  return out;
}

// 300,000 bytes, longer than the decoder's buffer.
const std::string kText = testing::sample_text(300'000);

TEST(Inflater, DecodesWhatZlibEncodes) {
  const struct {
    const char* what;
    std::string data;
  } inputs[] = {
      {"empty", ""},
      {"text longer than the buffer", kText},
      {"random", random_bytes(150'000)},
      {"zeros", std::string(400'000, '\0')},
      {"short periods", [] {
         std::string s;
         // Prefixes of "abcdefg" of length 1 to 7 in turn, giving many short repeats.
         for (int i = 0; i < 20000; ++i) s += std::string("abcdefg").substr(0, 1 + i % 7);
         return s;
       }()},
  };
  const struct {
    int level;
    // Level 0 gives stored blocks, Z_HUFFMAN_ONLY gives no matches, Z_RLE gives only distance-one
    // matches and Z_FIXED gives only fixed-Huffman blocks.
    int strategy;
  } settings[] = {{0, Z_DEFAULT_STRATEGY}, {1, Z_DEFAULT_STRATEGY}, {6, Z_DEFAULT_STRATEGY},
                  {9, Z_DEFAULT_STRATEGY}, {6, Z_FILTERED},         {6, Z_HUFFMAN_ONLY},
                  {6, Z_RLE},              {6, Z_FIXED}};
  for (const auto& input : inputs) {
    for (const auto& setting : settings) {
      SCOPED_TRACE(std::string(input.what) + " level " + std::to_string(setting.level) + " strategy " +
                   std::to_string(setting.strategy));
      const std::string compressed = compress(input.data, setting.level, setting.strategy);
      // Pieces of one byte, an odd 13, 64 KiB, and the whole stream in one piece.
      for (const std::size_t piece : {std::size_t{1}, std::size_t{13}, std::size_t{65536}, compressed.size() + 1}) {
        if (piece == 1 && compressed.size() > 20000) continue;  // slow and no different from 13
        const Inflated out = inflate_all(compressed, piece);
        ASSERT_FALSE(out.error) << "piece " << piece;
        ASSERT_EQ(out.data.size(), input.data.size()) << "piece " << piece;
        // Compared inside ASSERT_TRUE, so a failure prints only the piece size and not both
        // strings.
        ASSERT_TRUE(out.data == input.data) << "piece " << piece;
      }
    }
  }
}

TEST(Inflater, CrossesFlushedBlocksAndHandsOutAnyPieceSize) {
  const std::string compressed = compress(kText, 6, Z_DEFAULT_STRATEGY, 777);  // many empty stored blocks
  // Output pieces of 1 byte, 100 bytes and 1 MiB.
  for (const std::size_t output_piece : {std::size_t{1}, std::size_t{100}, std::size_t{1} << 20}) {
    const Inflated out = inflate_all(compressed, 4096, output_piece);
    ASSERT_FALSE(out.error);
    EXPECT_TRUE(out.data == kText) << output_piece;
  }
}

// A fixed-Huffman block written bit by bit.
class BitWriter {
 public:
  void bits(std::uint32_t value, unsigned count) {  // least significant bit first
    for (unsigned i = 0; i < count; ++i) put((value >> i) & 1);
  }
  void code(std::uint32_t code, unsigned length) {  // Huffman codes go most significant bit first
    for (unsigned i = length; i-- > 0;) put((code >> i) & 1);
  }
  std::string done() const { return bytes_; }

 private:
  void put(unsigned bit) {
    // A new zero byte starts at every eighth bit, and each bit goes in at the next position from
    // the low end.
    if (used_ % 8 == 0) bytes_.push_back('\0');
    bytes_.back() = static_cast<char>(bytes_.back() | bit << (used_ % 8));
    ++used_;
  }
  std::string bytes_;
  unsigned used_ = 0;
};

// Literals 0 to 143 have 8-bit codes starting at 0x30, so 'a' (97) is 0x91.
void fixed_literal(BitWriter& w, unsigned char c) { w.code(0x30 + c, 8); }  // literals 0..143
// Symbols 256 to 279 have 7-bit codes 0 to 23: 256 is 0 and 257 is 1.
void fixed_symbol_7(BitWriter& w, unsigned symbol) { w.code(symbol - 256, 7); }  // 256..279

TEST(Inflater, RefusesDamagedStreams) {
  BitWriter too_far;  // a match reaching before the first byte
  // BFINAL 1, then block type 1 (fixed Huffman) in two bits.
  too_far.bits(1, 1);
  too_far.bits(1, 2);
  fixed_literal(too_far, 'a');
  fixed_symbol_7(too_far, 257);  // length 3
  // Only one byte has come out so far, so a match at distance 2 reaches one byte before the start.
  too_far.code(1, 5);            // distance 2
  // End of block.
  fixed_symbol_7(too_far, 256);

  BitWriter bad_distance_symbol;  // distance codes 30 and 31 do not exist
  bad_distance_symbol.bits(1, 1);
  bad_distance_symbol.bits(1, 2);
  fixed_literal(bad_distance_symbol, 'a');
  fixed_symbol_7(bad_distance_symbol, 257);
  bad_distance_symbol.code(30, 5);
  fixed_symbol_7(bad_distance_symbol, 256);

  BitWriter too_many_lengths;  // HLIT of 287
  too_many_lengths.bits(1, 1);
  too_many_lengths.bits(2, 2);
  // Block type 2 is dynamic; HLIT 30 means 257 + 30 = 287 literal/length codes, one more than the
  // 286 that exist.
  too_many_lengths.bits(30, 5);
  too_many_lengths.bits(0, 5);
  too_many_lengths.bits(0, 4);
  // Zero bits as padding, so the failure comes from the header and not from running out of input.
  too_many_lengths.bits(0, 30);

  BitWriter oversubscribed;  // three code-length codes of one bit
  oversubscribed.bits(1, 1);
  oversubscribed.bits(2, 2);
  // HLIT, HDIST and HCLEN are all zero in 5 + 5 + 4 bits, which means 257, 1 and 4 codes.
  oversubscribed.bits(0, 14);
  // The four code-length codes get lengths 1, 1, 1 and 0, but only two one-bit codes exist.
  for (int i = 0; i < 4; ++i) oversubscribed.bits(i < 3 ? 1 : 0, 3);
  oversubscribed.bits(0, 30);

  const struct {
    const char* what;
    std::string stream;
    std::string before;  // what comes out before the failure
  } cases[] = {
      {"block type 3", "\x07", ""},
      {"stored length and complement disagree", std::string("\x01\x05\x00\x00\x00hello", 10), ""},
      {"distance before the start", too_far.done(), "a"},
      {"distance symbol 30", bad_distance_symbol.done(), "a"},
      {"too many length codes", too_many_lengths.done(), ""},
      {"over-subscribed code lengths", oversubscribed.done(), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Input arrives 3 bytes at a time, so headers may span pieces.
    const Inflated out = inflate_all(c.stream, 3);
    EXPECT_EQ(out.error, EntryReadErrorKind::CorruptDeflate);
    // Bytes decoded before the failure are still handed out, as the lone "a" shows.
    EXPECT_EQ(out.data, c.before);
  }
}

TEST(Inflater, StreamCutShortEndsWithWhatItCouldDecode) {
  const std::string compressed = compress(kText, 6, Z_DEFAULT_STRATEGY);
  // Cuts after 1 byte, after 100 bytes, half way, and one byte short of the end.
  for (const std::size_t cut : {std::size_t{1}, std::size_t{100}, compressed.size() / 2, compressed.size() - 1}) {
    const Inflated out = inflate_all(std::string_view(compressed).substr(0, cut), 4096);
    // A cut stream ends without an error, only with less output.
    EXPECT_FALSE(out.error) << cut;
    // The last byte may hold no more than the end-of-block code.
    if (cut < compressed.size() - 1) {
      EXPECT_LT(out.data.size(), kText.size());
    }
    // For every cut, what comes out is a prefix of the input.
    EXPECT_TRUE(kText.starts_with(out.data)) << cut;
  }
}

TEST(Inflater, DynamicHeaderCutShortReadsAsCutNotDamaged) {
  // Headers whose code lengths would turn out damaged, cut before the bits
  // that show it: both read as cut, as zlib reads them.
  const struct {
    const char* what;
    std::string stream;
  } cases[] = {
      {"no code-length code", std::string("\x04\x01\x00\x00\x00\x00\x00\x00\x16\xb8KU0\xef\xfd\x63\xc3\xb3", 18)},
      {"a repeat with nothing before it", std::string("\xed\x7a\x04\x01\x41", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Seven-byte pieces; neither header yields an error or any output.
    const Inflated out = inflate_all(c.stream, 7);
    EXPECT_FALSE(out.error);
    EXPECT_EQ(out.data, "");
  }
}

TEST(Inflater, InputFailurePassesUp) {
  const std::string compressed = compress(kText, 6, Z_DEFAULT_STRATEGY);
  // The call for the last piece fails, so decoding stops with an Io error.
  const Inflated out = inflate_all(compressed, 4096, 8192, /*fail_at_end=*/true);
  EXPECT_EQ(out.error, EntryReadErrorKind::Io);
  // Output handed out before the failure is a prefix of the input.
  EXPECT_TRUE(kText.starts_with(out.data));
}

TEST(Inflater, ResetStartsAFreshStream) {
  const std::string first = compress(kText, 6, Z_DEFAULT_STRATEGY);
  const std::string second = compress("second stream", 6, Z_FIXED);
  PieceInput a(first, 1000);
  PieceInput b(second, 1000);
  Inflater inflater;
  inflater.reset(a);
  // Leaves the first stream midway, with its decoding state pending.
  ASSERT_EQ(inflater.next(100).value().size(), 100u);  // leave the first stream unfinished
  inflater.reset(b);
  // Decoding restarts at the second stream's first bit, and nothing of the first stream carries
  // over.
  auto got = inflater.next(100);
  ASSERT_TRUE(got);
  // The whole 13-byte text comes in one piece of at most 100.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(got->data()), got->size()), "second stream");
}

}  // namespace
}  // namespace vantile::unzipper::zip
