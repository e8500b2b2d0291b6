#pragma once

// A streaming Deflate (RFC 1951) decoder. It pulls compressed bytes from an
// InflateInput as it needs them and decodes into its own buffer, which keeps
// the 32 KiB history the format refers back to; callers take the decoded
// bytes as views. Memory is fixed at construction, whatever the stream.
//
// zlib's inflate does the same job; this decoder exists for speed (a 64-bit
// bit buffer refilled eight bytes at a time, single-lookup Huffman tables
// for most codes, matches copied a word at a time), and is checked against
// zlib by the differential fuzzer.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <span>

#include "installer/unzipper/zip/entry_read_error.h"

namespace vantile::unzipper::zip {

class InflateInput {
 public:
  virtual ~InflateInput() = default;
  // The next compressed bytes; empty at the end of the input. The view stays
  // valid until the next call.
  virtual std::expected<std::span<const std::byte>, SystemError> next_input() = 0;
};

class Inflater {
 public:
  Inflater();
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  ~Inflater();

  // Starts a new stream read from `input`, which must outlive the stream.
  void reset(InflateInput& input);

  // Up to `max` decoded bytes not yet taken; empty at the end of the stream,
  // or where its input ended early. The view stays valid until the next call.
  std::expected<std::span<const std::byte>, EntryReadError> next(std::size_t max);

  struct Tables;  // decoding tables of the current block

 private:
  enum class State { BlockHeader, Stored, Huffman, End };
  // How a decoding step ended: Continue, the buffer is Full, the stream (or
  // its input) Ended, the data is Corrupt, or reading the input Failed.
  enum class Step { Continue, Full, Ended, Corrupt, Failed };

  Step decode();
  Step read_block_header();
  Step read_dynamic_tables();
  Step copy_stored();
  Step decode_huffman();
  Step decode_huffman_slowly();
  Step decode_symbol(const std::uint32_t* table, unsigned main_bits, std::uint32_t& entry);

  // Fills the bit buffer to at least 57 bits unless the input ends. False
  // when reading the input failed.
  bool fill_bits();
  // Takes n bits (n <= 32); Ended when the input ends first.
  Step take_bits(unsigned n, std::uint32_t& value);
  bool next_input_span();

  std::unique_ptr<std::byte[]> buffer_;
  std::unique_ptr<Tables> tables_;
  InflateInput* input_ = nullptr;
  const std::byte* in_ = nullptr;
  const std::byte* in_end_ = nullptr;
  bool input_ended_ = false;
  bool input_failed_ = false;
  SystemError input_error_;
  std::uint64_t bits_ = 0;
  unsigned bit_count_ = 0;

  State state_ = State::End;
  bool final_block_ = false;
  std::uint32_t stored_left_ = 0;
  std::byte* out_ = nullptr;        // where the next decoded byte goes
  std::byte* taken_ = nullptr;      // decoded bytes before this were handed out
  Step pending_ = Step::Continue;   // how the last decoding ended, once its output is taken
};

}  // namespace vantile::unzipper::zip
