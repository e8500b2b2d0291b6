/*
 * Formats a duration by picking the largest unit it reaches (s, ms, µs, else ns) and handing the
 * whole count and remainder to with_fraction, which writes the remainder as decimals without
 * trailing zeros.
 */
#include "installer/logging/uploader/duration_text.h"

#include <fmt/format.h>

#include <cstdint>

namespace vantile::logging {
namespace {

// `whole` units plus `fraction` / 10^digits of one more.
std::string with_fraction(std::uint64_t whole, std::uint64_t fraction, int digits, std::string_view unit) {
  if (fraction == 0) return fmt::format("{}{}", whole, unit);
  // Zero-padding keeps leading zeros of the remainder: 1'000'500'000ns gives fraction 500000 with
  // 9 digits, "000500000", trimmed to "0005", so "1.0005s". The loop stops because fraction is
  // nonzero.
  std::string decimals = fmt::format("{:0{}}", fraction, digits);
  while (decimals.back() == '0') decimals.pop_back();
  return fmt::format("{}.{}{}", whole, decimals, unit);
}

}  // namespace

std::string short_duration_text(std::chrono::nanoseconds duration) {
  // Clamping before the cast keeps negative counts from wrapping to huge values.
  const std::uint64_t nanos = duration.count() < 0 ? 0 : static_cast<std::uint64_t>(duration.count());
  constexpr std::uint64_t kMicro = 1'000, kMilli = 1'000'000, kSecond = 1'000'000'000;
  if (nanos >= kSecond) return with_fraction(nanos / kSecond, nanos % kSecond, 9, "s");
  if (nanos >= kMilli) return with_fraction(nanos / kMilli, nanos % kMilli, 6, "ms");
  if (nanos >= kMicro) return with_fraction(nanos / kMicro, nanos % kMicro, 3, "\xC2\xB5s");
  return fmt::format("{}ns", nanos);
}

}  // namespace vantile::logging
