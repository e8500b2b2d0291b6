#include "vantile/events/log_level.h"

#include <gtest/gtest.h>

namespace vantile::events {
namespace {

TEST(ParseLevelName, FollowsTable) {
  const struct {
    std::string_view value;
    std::optional<LogLevel> level;
  } kCases[] = {
      {"", std::nullopt},                  // empty: no level
      {"OFF", std::nullopt},               // off in any case
      {"off", std::nullopt},
      {"of", std::nullopt},                // shorter value agreeing with "off"
      {"o", std::nullopt},
      {"offline", std::nullopt},           // agrees on the first three
      {"verbose", std::nullopt},           // no name agrees
      {"c", LogLevel::Critical},
      {"CRITICAL", LogLevel::Critical},
      {"critical-only", LogLevel::Critical},  // agreement on the name's length
      {"e", LogLevel::Error},
      {"Err", LogLevel::Error},
      {"error", LogLevel::Error},
      {"W", LogLevel::Warning},
      {"warn", LogLevel::Warning},
      {"warning", LogLevel::Warning},      // "WARN" is the shorter of the two
      {"WARNING", LogLevel::Warning},
      {"i", LogLevel::Info},
      {"Info", LogLevel::Info},
      {"debug", LogLevel::Debug},
      {"d", LogLevel::Debug},
      {"trace", LogLevel::Trace},
      {"t", LogLevel::Trace},
      {"x", std::nullopt},
      {"ee", std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(parse_level_name(c.value), c.level);
  }
}

TEST(ShortLevelName, IsFourLetters) {
  EXPECT_EQ(short_level_name(LogLevel::Critical), "CRIT");
  EXPECT_EQ(short_level_name(LogLevel::Error), "ERRO");
  EXPECT_EQ(short_level_name(LogLevel::Warning), "WARN");
  EXPECT_EQ(short_level_name(LogLevel::Info), "INFO");
  EXPECT_EQ(short_level_name(LogLevel::Debug), "DEBG");
  EXPECT_EQ(short_level_name(LogLevel::Trace), "TRCE");
}

}  // namespace
}  // namespace vantile::events
