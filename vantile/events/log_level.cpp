#include "vantile/events/log_level.h"

#include <algorithm>

namespace vantile::events {

// Indexes the name table by the level's value, so only the six defined levels are valid here.
std::string_view short_level_name(LogLevel level) noexcept {
  static constexpr std::string_view kNames[] = {"CRIT", "ERRO", "WARN", "INFO", "DEBG", "TRCE"};
  return kNames[level_index(level)];
}

namespace {

char ascii_lower(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Agreement on the first n characters, n being the shorter length.
bool agrees_on_shorter(std::string_view value, std::string_view name) noexcept {
  const std::size_t n = std::min(value.size(), name.size());
  for (std::size_t i = 0; i < n; ++i)
    if (ascii_lower(value[i]) != ascii_lower(name[i])) return false;
  return true;
}

}  // namespace

std::optional<LogLevel> parse_level_name(std::string_view value) noexcept {
  // Any value that shares its first characters with off yields no level: o, OFF and offline all
  // do.
  if (value.empty() || agrees_on_shorter(value, "off")) return std::nullopt;
  static constexpr std::pair<std::string_view, LogLevel> kNames[] = {
      {"CRITICAL", LogLevel::Critical}, {"ERROR", LogLevel::Error}, {"WARN", LogLevel::Warning},
      {"INFO", LogLevel::Info},         {"DEBUG", LogLevel::Debug}, {"TRACE", LogLevel::Trace}};
  // Order decides the match: W agrees only with WARN, warning agrees with WARN on four characters,
  // and E gives Error.
  for (const auto& [name, level] : kNames)
    if (agrees_on_shorter(value, name)) return level;
  return std::nullopt;
}

}  // namespace vantile::events
