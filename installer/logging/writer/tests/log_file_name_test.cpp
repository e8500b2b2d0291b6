/*
 * Checks how log file names are built. The suffix joins two random bytes as four hex digits with
 * the low 32 bits of a Unix time as eight. Temporary names carry a leading "~", so only finished
 * names match the patterns the uploader looks for.
 */
#include <gtest/gtest.h>

#include <regex>

#include "installer/logging/writer/log_file_name.h"

namespace vantile::logging {
namespace {

TEST(LogFileSuffix, IsFourHexDigitsOfRandomnessAndTheLow32BitsOfTheTime) {
  const struct {
    std::array<std::uint8_t, 2> random;
    std::uint64_t seconds;
    std::string_view suffix;
  } kCases[] = {
      {{0x3f, 0xa2}, 0x6760c9b1, "3fa2-6760c9b1"},
      {{0x00, 0x01}, 5, "0001-00000005"},            // zero-padded
      {{0xff, 0xff}, 0x1'2345'6789, "ffff-23456789"},  // cut to 32 bits
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(c.suffix));
    // The trace shows the expected suffix, so a failing case can be told apart from the others.
    EXPECT_EQ(log_file_suffix(c.random, c.seconds), c.suffix);
  }
}

TEST(LogFileName, OnlyFinishedNamesMatchTheUploadersPatterns) {
  // Both patterns begin right at a digit or at vnt_trace_, so a leading "~" can match neither.
  const std::regex installer_pattern(R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)");
  const std::regex trace_pattern(R"(^vnt_trace_\d+-[0-9a-f]{4}-[0-9a-f]{8}$)");
  const std::string suffix = "3fa2-6760c9b1";

  EXPECT_EQ(temporary_log_file_name(kInstallerLogPrefix, 1, suffix), "~1-3fa2-6760c9b1");
  EXPECT_EQ(temporary_log_file_name(kTraceLogPrefix, 12, suffix), "~vnt_trace_12-3fa2-6760c9b1");
  EXPECT_EQ(final_log_file_name(kInstallerLogPrefix, 2, suffix), "2-3fa2-6760c9b1");
  EXPECT_EQ(final_log_file_name(kTraceLogPrefix, 1, suffix), "vnt_trace_1-3fa2-6760c9b1");

  EXPECT_TRUE(std::regex_match(final_log_file_name(kInstallerLogPrefix, 7, suffix), installer_pattern));
  EXPECT_TRUE(std::regex_match(final_log_file_name(kTraceLogPrefix, 7, suffix), trace_pattern));
  // Both prefixes are tried, so no temporary name matches either pattern, whatever its prefix.
  for (std::string_view prefix : {kInstallerLogPrefix, kTraceLogPrefix}) {
    const std::string temporary = temporary_log_file_name(prefix, 7, suffix);
    EXPECT_FALSE(std::regex_match(temporary, installer_pattern)) << temporary;
    EXPECT_FALSE(std::regex_match(temporary, trace_pattern)) << temporary;
  }
}

}  // namespace
}  // namespace vantile::logging
