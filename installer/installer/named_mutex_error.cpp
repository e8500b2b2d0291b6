/*
 * Each mutex failure becomes its one-line message through the DisplayText visitor, and a
 * MutexTimeout becomes the 32-bit millisecond count a system wait takes, with nullopt for any
 * value that does not fit.
 */
#include "installer/installer/named_mutex_error.h"

#include <fmt/format.h>

#include <limits>

namespace vantile::installer {

namespace {

struct DisplayText {
  std::string operator()(const NamedMutexError::CreateFailed& e) const {
    return fmt::format("failed to create mutex: {}", e.text);
  }
  std::string operator()(const NamedMutexError::TimedOut& e) const {
    return fmt::format("timed out waiting for named mutex {}", e.name);
  }
  std::string operator()(const NamedMutexError::AlreadyExists& e) const {
    return fmt::format("named mutex already exists: {}", e.name);
  }
  std::string operator()(const NamedMutexError::InvalidName& e) const {
    return fmt::format("invalid mutex name: {}", e.text);
  }
  std::string operator()(const NamedMutexError::InvalidTimeout& e) const {
    return fmt::format("invalid timeout duration: {}", e.text);
  }
};

}  // namespace

std::string NamedMutexError::display_text() const { return std::visit(DisplayText{}, variant); }

std::optional<std::uint32_t> timeout_milliseconds(MutexTimeout timeout) noexcept {
  // kLimit is 4294967295. The guard still lets 4294968 seconds through, and those give 4294968000
  // ms, which the check after the sum refuses.
  constexpr std::uint64_t kLimit = std::numeric_limits<std::uint32_t>::max();
  // Checked before multiplying, so that no number of seconds can overflow.
  if (timeout.seconds > kLimit / 1000 + 1) return std::nullopt;
  // Nanoseconds below a whole millisecond are dropped: 2 s and 999999 ns give 2000.
  const std::uint64_t milliseconds = timeout.seconds * 1000 + timeout.nanoseconds / 1'000'000;
  if (milliseconds > kLimit) return std::nullopt;
  return static_cast<std::uint32_t>(milliseconds);
}

}  // namespace vantile::installer
