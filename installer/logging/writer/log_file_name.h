#pragma once

// Names of installer and trace log files:
//   while written:  "~" prefix N "-" suffix    (~1-3fa2-6760c9b1)
//   when finished:  prefix M "-" suffix        (1-3fa2-6760c9b1, vnt_trace_1-3fa2-6760c9b1)
// The uploader picks finished files by pattern; a "~" name matches none, so
// an open or unfinished file is never pruned or uploaded.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantile::logging {

inline constexpr std::string_view kInstallerLogPrefix = "";
inline constexpr std::string_view kTraceLogPrefix = "vnt_trace_";

// Four lower-case hex digits of the two random bytes, "-", then the low 32
// bits of the Unix time as eight lower-case hex digits.
std::string log_file_suffix(std::array<std::uint8_t, 2> random, std::uint64_t unix_seconds);

std::string temporary_log_file_name(std::string_view prefix, std::uint64_t counter, std::string_view suffix);
std::string final_log_file_name(std::string_view prefix, std::uint64_t counter, std::string_view suffix);

}  // namespace vantile::logging
