#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace vantile::events {

// In order of decreasing severity; the value is the level's index. A filter
// keeps a record whose index is below (or, for the default logger, not above)
// its bound.
enum class LogLevel : std::uint8_t { Critical = 0, Error = 1, Warning = 2, Info = 3, Debug = 4, Trace = 5 };

constexpr std::uint8_t level_index(LogLevel level) noexcept { return static_cast<std::uint8_t>(level); }

// "CRIT", "ERRO", "WARN", "INFO", "DEBG", "TRCE".
std::string_view short_level_name(LogLevel level) noexcept;

// Reads a level name the way the default event logger's level variable is
// read: empty or any prefix-agreement with "off" gives no level; otherwise the
// first of CRITICAL, ERROR, WARN, INFO, DEBUG, TRACE that agrees with the
// value on the shorter of the two lengths, ignoring ASCII case.
std::optional<LogLevel> parse_level_name(std::string_view value) noexcept;

}  // namespace vantile::events
