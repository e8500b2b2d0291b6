#include "installer/unzipper/zip/inflater.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "installer/unzipper/zip/little_endian.h"

namespace vantile::unzipper::zip {
namespace {

constexpr std::size_t kHistory = 32 * 1024;    // the farthest a match reaches back
constexpr std::size_t kCapacity = 128 * 1024;  // history plus room for new output
constexpr std::size_t kMaxMatch = 258;
constexpr std::size_t kCopySlack = 16;         // word copies may run this far past a match
constexpr std::size_t kBufferSize = kCapacity + kCopySlack;

// A decoding table entry: the code's length in bits, what the code means,
// the count of extra bits that follow it, and a value (a literal, a base
// length or distance, or where a subtable starts).
enum Kind : std::uint32_t { kLiteral = 0, kBase = 1, kEndOfBlock = 2, kSubtable = 3, kInvalid = 4 };

constexpr std::uint32_t make_entry(std::uint32_t length, Kind kind, std::uint32_t extra, std::uint32_t value) {
  return length | static_cast<std::uint32_t>(kind) << 5 | extra << 8 | value << 16;
}
constexpr unsigned code_length(std::uint32_t e) { return e & 31; }
constexpr Kind kind_of(std::uint32_t e) { return static_cast<Kind>(e >> 5 & 7); }
constexpr unsigned extra_bits(std::uint32_t e) { return e >> 8 & 31; }
constexpr std::uint32_t value_of(std::uint32_t e) { return e >> 16; }
constexpr std::uint64_t low_bits(std::uint64_t bits, unsigned n) { return bits & ((std::uint64_t{1} << n) - 1); }

constexpr unsigned kLitlenBits = 11;
constexpr unsigned kDistBits = 8;
constexpr unsigned kPrecodeBits = 7;
constexpr std::size_t kLitlenTableSize = 4096;
constexpr std::size_t kDistTableSize = 1024;

constexpr std::uint16_t kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                           31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::uint8_t kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                           2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::uint16_t kDistBase[30] = {1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,    65,    97,    129,
                                         193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::uint8_t kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6,
                                         6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
constexpr std::uint8_t kPrecodeOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};

// What each symbol means, without its code length.
std::uint32_t litlen_meaning(unsigned symbol) {
  if (symbol < 256) return make_entry(0, kLiteral, 0, symbol);
  if (symbol == 256) return make_entry(0, kEndOfBlock, 0, 0);
  if (symbol < 286) return make_entry(0, kBase, kLengthExtra[symbol - 257], kLengthBase[symbol - 257]);
  return make_entry(0, kInvalid, 0, 0);
}
std::uint32_t dist_meaning(unsigned symbol) {
  if (symbol < 30) return make_entry(0, kBase, kDistExtra[symbol], kDistBase[symbol]);
  return make_entry(0, kInvalid, 0, 0);
}
std::uint32_t precode_meaning(unsigned symbol) { return make_entry(0, kLiteral, 0, symbol); }

unsigned reverse_bits(unsigned code, unsigned length) {
  unsigned reversed = 0;
  for (unsigned i = 0; i < length; ++i, code >>= 1) reversed = reversed << 1 | (code & 1);
  return reversed;
}

// Builds a table for the canonical Huffman code given by `lengths`: codes up
// to `main_bits` long decode with one lookup, longer ones through a subtable
// under their first `main_bits` bits. Refuses an over-subscribed set and an
// incomplete one, except a single one-bit code (and, for the code-length
// code, nothing incomplete). A set without codes gives a table of invalid
// entries, so that using it fails.
bool build_table(std::span<const std::uint8_t> lengths, std::uint32_t (*meaning)(unsigned), unsigned main_bits,
                 std::span<std::uint32_t> table, bool complete_only) {
  std::array<unsigned, 16> count{};
  for (const std::uint8_t length : lengths) ++count[length];
  count[0] = 0;
  int left = 1;
  unsigned max_length = 0;
  for (unsigned length = 1; length <= 15; ++length) {
    left = (left << 1) - static_cast<int>(count[length]);
    if (left < 0) return false;
    if (count[length] != 0) max_length = length;
  }
  const std::size_t main_size = std::size_t{1} << main_bits;
  // Entries no code reaches fail once one bit is there to read.
  std::fill_n(table.begin(), main_size, make_entry(1, kInvalid, 0, 0));
  if (max_length == 0) return true;
  if (left > 0 && (complete_only || max_length != 1)) return false;

  std::array<unsigned, 16> next_code{};
  for (unsigned length = 1, code = 0; length <= 15; ++length) {
    code = (code + count[length - 1]) << 1;
    next_code[length] = code;
  }
  std::array<unsigned, 320> reversed{};
  std::array<std::uint8_t, 1 << kLitlenBits> sub_bits{};
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    reversed[symbol] = reverse_bits(next_code[length]++, length);
    if (length > main_bits) {
      auto& bits = sub_bits[reversed[symbol] & (main_size - 1)];
      bits = std::max<std::uint8_t>(bits, static_cast<std::uint8_t>(length - main_bits));
    }
  }
  std::size_t next_free = main_size;
  for (std::size_t prefix = 0; prefix < main_size; ++prefix) {
    if (sub_bits[prefix] == 0) continue;
    const std::size_t size = std::size_t{1} << sub_bits[prefix];
    if (next_free + size > table.size()) return false;
    std::fill_n(table.begin() + next_free, size, make_entry(sub_bits[prefix], kInvalid, 0, 0));
    table[prefix] = make_entry(main_bits, kSubtable, sub_bits[prefix], static_cast<std::uint32_t>(next_free));
    next_free += size;
  }
  for (unsigned symbol = 0; symbol < lengths.size(); ++symbol) {
    const unsigned length = lengths[symbol];
    if (length == 0) continue;
    const std::uint32_t meaning_bits = meaning(symbol);
    if (length <= main_bits) {
      for (std::size_t i = reversed[symbol]; i < main_size; i += std::size_t{1} << length)
        table[i] = meaning_bits | length;
    } else {
      const std::uint32_t pointer = table[reversed[symbol] & (main_size - 1)];
      const unsigned rest = length - main_bits;
      const std::size_t size = std::size_t{1} << extra_bits(pointer);
      for (std::size_t i = reversed[symbol] >> main_bits; i < size; i += std::size_t{1} << rest)
        table[value_of(pointer) + i] = meaning_bits | rest;
    }
  }
  return true;
}

}  // namespace

struct Inflater::Tables {
  std::array<std::uint32_t, kLitlenTableSize> litlen;
  std::array<std::uint32_t, kDistTableSize> dist;
  std::array<std::uint32_t, 1 << kPrecodeBits> precode;
  std::array<std::uint8_t, 288 + 32> lengths;
  bool fixed = false;  // litlen and dist hold the fixed code
};

Inflater::Inflater()
    : buffer_(std::make_unique_for_overwrite<std::byte[]>(kBufferSize)), tables_(std::make_unique<Tables>()) {}

Inflater::~Inflater() = default;

void Inflater::reset(InflateInput& input) {
  input_ = &input;
  in_ = in_end_ = nullptr;
  input_ended_ = false;
  input_failed_ = false;
  input_error_ = {};
  bits_ = 0;
  bit_count_ = 0;
  state_ = State::BlockHeader;
  final_block_ = false;
  stored_left_ = 0;
  out_ = taken_ = buffer_.get();
  pending_ = Step::Continue;
}

bool Inflater::next_input_span() {
  if (input_ended_) return false;
  auto got = input_->next_input();
  if (!got) {
    input_error_ = std::move(got.error());
    input_failed_ = true;
    input_ended_ = true;
    return false;
  }
  if (got->empty()) {
    input_ended_ = true;
    return false;
  }
  in_ = got->data();
  in_end_ = got->data() + got->size();
  return true;
}

bool Inflater::fill_bits() {
  while (bit_count_ <= 56) {
    if (in_ == in_end_ && !next_input_span()) break;
    bits_ |= static_cast<std::uint64_t>(std::to_integer<std::uint8_t>(*in_++)) << bit_count_;
    bit_count_ += 8;
  }
  return !input_failed_;
}

Inflater::Step Inflater::take_bits(unsigned n, std::uint32_t& value) {
  if (bit_count_ < n) {
    if (!fill_bits()) return Step::Failed;
    if (bit_count_ < n) return Step::Ended;  // the input ended inside the stream
  }
  value = static_cast<std::uint32_t>(low_bits(bits_, n));
  bits_ >>= n;
  bit_count_ -= n;
  return Step::Continue;
}

Inflater::Step Inflater::decode_symbol(const std::uint32_t* table, unsigned main_bits, std::uint32_t& entry) {
  if (!fill_bits()) return Step::Failed;
  std::uint32_t e = table[low_bits(bits_, main_bits)];
  unsigned used = code_length(e);
  if (kind_of(e) == kSubtable) {
    const std::uint32_t sub = table[value_of(e) + low_bits(bits_ >> main_bits, extra_bits(e))];
    used = main_bits + code_length(sub);
    e = sub;
  }
  if (used > bit_count_) return Step::Ended;
  if (kind_of(e) == kInvalid) return Step::Corrupt;
  bits_ >>= used;
  bit_count_ -= used;
  entry = e;
  return Step::Continue;
}

Inflater::Step Inflater::read_block_header() {
  if (final_block_) {
    state_ = State::End;
    return Step::Ended;
  }
  std::uint32_t header = 0;
  if (const Step step = take_bits(3, header); step != Step::Continue) return step;
  final_block_ = (header & 1) != 0;
  switch (header >> 1) {
    case 0: {
      const unsigned partial = bit_count_ % 8;
      bits_ >>= partial;
      bit_count_ -= partial;
      std::uint32_t length = 0, complement = 0;
      if (const Step step = take_bits(16, length); step != Step::Continue) return step;
      if (const Step step = take_bits(16, complement); step != Step::Continue) return step;
      if (length != (~complement & 0xFFFF)) return Step::Corrupt;
      stored_left_ = length;
      state_ = State::Stored;
      return Step::Continue;
    }
    case 1:
      if (!tables_->fixed) {
        auto& lengths = tables_->lengths;
        std::fill_n(lengths.begin(), 144, 8);
        std::fill_n(lengths.begin() + 144, 112, 9);
        std::fill_n(lengths.begin() + 256, 24, 7);
        std::fill_n(lengths.begin() + 280, 8, 8);
        std::fill_n(lengths.begin() + 288, 32, 5);
        build_table(std::span(lengths).first(288), litlen_meaning, kLitlenBits, tables_->litlen, false);
        build_table(std::span(lengths).subspan(288, 32), dist_meaning, kDistBits, tables_->dist, false);
        tables_->fixed = true;
      }
      state_ = State::Huffman;
      return Step::Continue;
    case 2:
      if (const Step step = read_dynamic_tables(); step != Step::Continue) return step;
      state_ = State::Huffman;
      return Step::Continue;
    default:
      return Step::Corrupt;
  }
}

Inflater::Step Inflater::read_dynamic_tables() {
  tables_->fixed = false;
  std::uint32_t counts = 0;
  if (const Step step = take_bits(14, counts); step != Step::Continue) return step;
  const unsigned litlen_count = (counts & 31) + 257;
  const unsigned dist_count = (counts >> 5 & 31) + 1;
  const unsigned precode_count = (counts >> 10) + 4;
  if (litlen_count > 286 || dist_count > 30) return Step::Corrupt;

  std::array<std::uint8_t, 19> precode_lengths{};
  for (unsigned i = 0; i < precode_count; ++i) {
    std::uint32_t length = 0;
    if (const Step step = take_bits(3, length); step != Step::Continue) return step;
    precode_lengths[kPrecodeOrder[i]] = static_cast<std::uint8_t>(length);
  }
  const unsigned total = litlen_count + dist_count;
  if (std::ranges::all_of(precode_lengths, [](std::uint8_t length) { return length == 0; })) {
    // Without a code-length code every length reads as 0 from one bit, as
    // zlib reads it, and then the end-of-block code is missing: damaged,
    // unless the input ends first.
    for (unsigned n = 0; n < total; ++n) {
      std::uint32_t ignored = 0;
      if (const Step step = take_bits(1, ignored); step != Step::Continue) return step;
    }
    return Step::Corrupt;
  }
  if (!build_table(precode_lengths, precode_meaning, kPrecodeBits, tables_->precode, true)) return Step::Corrupt;

  auto& lengths = tables_->lengths;
  for (unsigned n = 0; n < total;) {
    std::uint32_t entry = 0;
    if (const Step step = decode_symbol(tables_->precode.data(), kPrecodeBits, entry); step != Step::Continue)
      return step;
    const unsigned symbol = value_of(entry);
    if (symbol < 16) {
      lengths[n++] = static_cast<std::uint8_t>(symbol);
      continue;
    }
    std::uint32_t repeat = 0;
    std::uint8_t value = 0;
    Step step = Step::Continue;
    if (symbol == 16) {
      // The repeat count is read before the missing previous length counts
      // as damage, so a stream cut right here reads as cut.
      step = take_bits(2, repeat);
      if (step == Step::Continue && n == 0) return Step::Corrupt;
      if (n != 0) value = lengths[n - 1];
      repeat += 3;
    } else if (symbol == 17) {
      step = take_bits(3, repeat);
      repeat += 3;
    } else {
      step = take_bits(7, repeat);
      repeat += 11;
    }
    if (step != Step::Continue) return step;
    if (n + repeat > total) return Step::Corrupt;
    std::fill_n(lengths.begin() + n, repeat, value);
    n += repeat;
  }
  if (lengths[256] == 0) return Step::Corrupt;  // no end-of-block code
  if (!build_table(std::span(lengths).first(litlen_count), litlen_meaning, kLitlenBits, tables_->litlen, false) ||
      !build_table(std::span(lengths).subspan(litlen_count, dist_count), dist_meaning, kDistBits, tables_->dist,
                   false))
    return Step::Corrupt;
  return Step::Continue;
}

Inflater::Step Inflater::copy_stored() {
  std::byte* const end = buffer_.get() + kCapacity;
  while (stored_left_ != 0) {
    if (out_ == end) return Step::Full;
    // Whole bytes still in the bit buffer come first.
    if (bit_count_ != 0) {
      *out_++ = static_cast<std::byte>(bits_ & 0xFF);
      bits_ >>= 8;
      bit_count_ -= 8;
      --stored_left_;
      continue;
    }
    // Bits above the count may mirror input bytes that are now copied
    // directly; they must not come back through the bit buffer later.
    bits_ = 0;
    if (in_ == in_end_ && !next_input_span()) return input_failed_ ? Step::Failed : Step::Ended;
    const auto count = std::min<std::size_t>({stored_left_, static_cast<std::size_t>(end - out_),
                                              static_cast<std::size_t>(in_end_ - in_)});
    std::memcpy(out_, in_, count);
    out_ += count;
    in_ += count;
    stored_left_ -= static_cast<std::uint32_t>(count);
  }
  state_ = State::BlockHeader;
  return Step::Continue;
}

// One symbol at a time, every input byte and bit checked: near the end of an
// input span, near the end of the buffer, and at the end of the input.
Inflater::Step Inflater::decode_huffman_slowly() {
  if (out_ > buffer_.get() + kCapacity - kMaxMatch) return Step::Full;
  std::uint32_t entry = 0;
  if (const Step step = decode_symbol(tables_->litlen.data(), kLitlenBits, entry); step != Step::Continue)
    return step;
  if (kind_of(entry) == kLiteral) {
    *out_++ = static_cast<std::byte>(value_of(entry));
    return Step::Continue;
  }
  if (kind_of(entry) == kEndOfBlock) {
    state_ = State::BlockHeader;
    return Step::Continue;
  }
  std::uint32_t extra = 0;
  if (const Step step = take_bits(extra_bits(entry), extra); step != Step::Continue) return step;
  const std::size_t length = value_of(entry) + extra;
  if (const Step step = decode_symbol(tables_->dist.data(), kDistBits, entry); step != Step::Continue) return step;
  if (const Step step = take_bits(extra_bits(entry), extra); step != Step::Continue) return step;
  const std::size_t distance = value_of(entry) + extra;
  if (distance > static_cast<std::size_t>(out_ - buffer_.get())) return Step::Corrupt;
  for (std::size_t i = 0; i < length; ++i) out_[i] = out_[static_cast<std::ptrdiff_t>(i - distance)];
  out_ += length;
  return Step::Continue;
}

Inflater::Step Inflater::decode_huffman() {
  const std::uint32_t* const litlen = tables_->litlen.data();
  const std::uint32_t* const dist = tables_->dist.data();
  std::byte* const begin = buffer_.get();
  std::byte* const fast_end = begin + kCapacity - kMaxMatch - kCopySlack;
  for (;;) {
    // The fast loop: at least eight input bytes and room for the longest
    // match with its word-copy overrun. A refill tops the bit buffer up to
    // 56..63 bits, enough for a length and a distance with their extra bits.
    std::byte* out = out_;
    const std::byte* in = in_;
    std::uint64_t bits = bits_;
    unsigned count = bit_count_;
    Step result = Step::Continue;
    while (in_end_ - in >= 8 && out < fast_end) {
      bits |= load_u64(in) << count;
      in += (63 - count) >> 3;
      count |= 56;

      std::uint32_t e = litlen[bits & ((1u << kLitlenBits) - 1)];
      if (kind_of(e) == kSubtable) {
        bits >>= kLitlenBits;
        count -= kLitlenBits;
        e = litlen[value_of(e) + low_bits(bits, extra_bits(e))];
      }
      bits >>= code_length(e);
      count -= code_length(e);
      const Kind kind = kind_of(e);
      if (kind == kLiteral) {
        *out++ = static_cast<std::byte>(value_of(e));
        // At least 41 bits are left, enough for two more codes that the main
        // table resolves (at most 11 bits each): runs of literals skip
        // refills.
        e = litlen[bits & ((1u << kLitlenBits) - 1)];
        if (kind_of(e) != kLiteral) continue;
        bits >>= code_length(e);
        count -= code_length(e);
        *out++ = static_cast<std::byte>(value_of(e));
        e = litlen[bits & ((1u << kLitlenBits) - 1)];
        if (kind_of(e) != kLiteral) continue;
        bits >>= code_length(e);
        count -= code_length(e);
        *out++ = static_cast<std::byte>(value_of(e));
        continue;
      }
      if (kind != kBase) {
        if (kind == kEndOfBlock) state_ = State::BlockHeader;
        else result = Step::Corrupt;
        break;
      }
      const std::size_t length = value_of(e) + low_bits(bits, extra_bits(e));
      bits >>= extra_bits(e);
      count -= extra_bits(e);

      std::uint32_t d = dist[bits & ((1u << kDistBits) - 1)];
      if (kind_of(d) == kSubtable) {
        bits >>= kDistBits;
        count -= kDistBits;
        d = dist[value_of(d) + low_bits(bits, extra_bits(d))];
      }
      bits >>= code_length(d);
      count -= code_length(d);
      if (kind_of(d) != kBase) {
        result = Step::Corrupt;
        break;
      }
      const std::size_t distance = value_of(d) + low_bits(bits, extra_bits(d));
      bits >>= extra_bits(d);
      count -= extra_bits(d);
      if (distance > static_cast<std::size_t>(out - begin)) {
        result = Step::Corrupt;
        break;
      }

      const std::byte* from = out - distance;
      std::byte* const end = out + length;
      if (distance >= 16) {
        // Each block read lies wholly before the block written, so copying
        // a block at a time repeats the history exactly; the last block may
        // spill up to 15 bytes past the match, into space decoded later.
        do {
          std::memcpy(out, from, 16);
          out += 16;
          from += 16;
        } while (out < end);
      } else if (distance >= 8) {
        do {
          std::memcpy(out, from, 8);
          out += 8;
          from += 8;
        } while (out < end);
      } else if (distance == 1) {
        std::memset(out, std::to_integer<int>(*from), length);
      } else {
        for (std::byte* to = out; to < end;) *to++ = *from++;
      }
      out = end;
    }
    out_ = out;
    in_ = in;
    bits_ = bits;
    bit_count_ = count;
    if (result != Step::Continue) return result;
    if (state_ != State::Huffman) return Step::Continue;

    const Step step = decode_huffman_slowly();
    if (step != Step::Continue || state_ != State::Huffman) return step;
  }
}

Inflater::Step Inflater::decode() {
  for (;;) {
    Step step = Step::Continue;
    switch (state_) {
      case State::BlockHeader: step = read_block_header(); break;
      case State::Stored: step = copy_stored(); break;
      case State::Huffman: step = decode_huffman(); break;
      case State::End: return Step::Ended;
    }
    if (step != Step::Continue) return step;
  }
}

std::expected<std::span<const std::byte>, EntryReadError> Inflater::next(std::size_t max) {
  if (taken_ == out_ && pending_ == Step::Continue && state_ != State::End) {
    // All handed out: keep the last 32 KiB as history and make room.
    if (out_ > buffer_.get() + kCapacity - 4 * kMaxMatch) {
      std::memmove(buffer_.get(), out_ - kHistory, kHistory);
      out_ = taken_ = buffer_.get() + kHistory;
    }
    pending_ = decode();
    if (pending_ == Step::Full) pending_ = Step::Continue;
  }
  if (taken_ < out_) {
    const auto count = std::min(max, static_cast<std::size_t>(out_ - taken_));
    const std::span<const std::byte> view(taken_, count);
    taken_ += count;
    return view;
  }
  // Decoded bytes before a failure are handed out first.
  switch (pending_) {
    case Step::Corrupt: return std::unexpected(EntryReadError{EntryReadErrorKind::CorruptDeflate, {}});
    case Step::Failed: return std::unexpected(EntryReadError{EntryReadErrorKind::Io, input_error_});
    default: state_ = State::End; return std::span<const std::byte>{};
  }
}

}  // namespace vantile::unzipper::zip
