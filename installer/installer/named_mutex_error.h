#pragma once

// The failures of NamedMutex::acquire, and the conversion of its timeout.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace vantile::installer {

struct NamedMutexError {
  struct CreateFailed {
    std::string text;
    bool operator==(const CreateFailed&) const = default;
  };
  struct TimedOut {
    std::string name;
    bool operator==(const TimedOut&) const = default;
  };
  struct AlreadyExists {
    std::string name;
    bool operator==(const AlreadyExists&) const = default;
  };
  struct InvalidName {
    std::string text;
    bool operator==(const InvalidName&) const = default;
  };
  struct InvalidTimeout {
    std::string text;
    bool operator==(const InvalidTimeout&) const = default;
  };

  std::variant<CreateFailed, TimedOut, AlreadyExists, InvalidName, InvalidTimeout> variant;

  std::string display_text() const;
  bool operator==(const NamedMutexError&) const = default;
};

// How long acquiring may wait: whole seconds and nanoseconds.
struct MutexTimeout {
  std::uint64_t seconds = 0;
  std::uint32_t nanoseconds = 0;
};

// seconds * 1000 + nanoseconds / 1,000,000, truncated; nullopt when it does
// not fit in 32 bits. 0xFFFFFFFF itself means "wait without limit" to the
// system.
std::optional<std::uint32_t> timeout_milliseconds(MutexTimeout timeout) noexcept;

}  // namespace vantile::installer
