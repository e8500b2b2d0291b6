#pragma once

// The record the bootstrap leaves in the 4096-byte shared buffer, and the
// trace line made from it:
//   offset 0: value, unsigned 32-bit little-endian (its meaning is the
//             bootstrap's own)
//   offset 4: text, UTF-16LE units ending with a 0 unit; at most 2000 units
//             are read, 1999 when unit 2000 would split a surrogate pair
// Line: "(" value in lower-case hex ")" ": " text "\r\n".

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

namespace vantile::logging {

inline constexpr std::size_t kTraceBufferSize = 4096;
inline constexpr std::size_t kTraceTextOffset = 4;
inline constexpr std::size_t kTraceTextMaxUnits = 2000;

using TraceBuffer = std::span<const std::uint8_t, kTraceBufferSize>;

// UTF-16LE to UTF-8, refusing unpaired surrogates; the error names the
// first one and where it is.
std::expected<std::string, std::string> utf16le_to_utf8(std::span<const std::uint8_t> units);

std::string trace_line(std::uint32_t value, std::string_view text);

// The record's trace line, or the error text of the failed read
// ("trace buffer contains invalid UTF-16: ...").
std::expected<std::string, std::string> read_trace_record(TraceBuffer buffer);

}  // namespace vantile::logging
