/*
 * Decodes one trace record from the shared buffer into a log line: the little-endian 32-bit value,
 * then the zero-terminated UTF-16LE text converted to UTF-8, with surrogate pairs combined and
 * lone surrogates refused.
 */
#include "installer/logging/vantile_trace_ingestor/trace_record.h"

#include <fmt/format.h>

#include "vantile/platform/utf8.h"

namespace vantile::logging {

namespace {

// Little-endian: bytes 0x41 0x00 at index 0 give the unit 0x0041.
std::uint16_t unit_at(std::span<const std::uint8_t> bytes, std::size_t index) {
  return static_cast<std::uint16_t>(bytes[2 * index] | (bytes[2 * index + 1] << 8));
}

bool is_high_surrogate(std::uint16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

}  // namespace

std::expected<std::string, std::string> utf16le_to_utf8(std::span<const std::uint8_t> units) {
  // A trailing odd byte is ignored.
  const std::size_t count = units.size() / 2;
  std::string text;
  text.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint16_t unit = unit_at(units, i);
    if (is_high_surrogate(unit) && i + 1 < count && is_low_surrogate(unit_at(units, i + 1))) {
      // Example: 0xD83D followed by 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      platform::append_utf8(text, 0x10000 + ((unit - 0xD800u) << 10) + (unit_at(units, i + 1) - 0xDC00u));
      ++i;
    } else if (is_high_surrogate(unit) || is_low_surrogate(unit)) {
      return std::unexpected(fmt::format("unpaired surrogate 0x{:04x} at unit {}", unit, i));
    } else {
      platform::append_utf8(text, unit);
    }
  }
  return text;
}

// Example: value 0x1a2b with text abc gives "(1a2b): abc\r\n"; the hex has no padding.
std::string trace_line(std::uint32_t value, std::string_view text) { return fmt::format("({:x}): {}\r\n", value, text); }

std::expected<std::string, std::string> read_trace_record(TraceBuffer buffer) {
  // The top byte is widened first. Otherwise buffer[3] is promoted to int, and a byte of 0x80 or
  // more shifted by 24 would not fit.
  const std::uint32_t value = buffer[0] | (buffer[1] << 8) | (buffer[2] << 16) | (std::uint32_t{buffer[3]} << 24);
  const auto area = buffer.subspan(kTraceTextOffset, 2 * kTraceTextMaxUnits);
  std::size_t units = 0;
  while (units < kTraceTextMaxUnits && unit_at(area, units) != 0) ++units;
  // A pair that the bound splits was sent whole: cutting between its halves
  // would turn valid text into a lone surrogate, so the cut goes before it.
  // The unit after the bound still lies inside the buffer.
  if (units == kTraceTextMaxUnits && is_high_surrogate(unit_at(area, units - 1)) &&
      is_low_surrogate(unit_at(buffer.subspan(kTraceTextOffset), units)))
    --units;
  auto text = utf16le_to_utf8(area.first(2 * units));
  if (!text) return std::unexpected("trace buffer contains invalid UTF-16: " + text.error());
  return trace_line(value, *text);
}

}  // namespace vantile::logging
