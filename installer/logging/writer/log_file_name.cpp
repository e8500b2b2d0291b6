/*
 * Builds log file names. Example: random bytes 0x3f 0xa2, counter 1 and prefix vnt_trace_ at time
 * 0x6760c9b1 give ~vnt_trace_1-3fa2-6760c9b1.
 */
#include "installer/logging/writer/log_file_name.h"

#include <fmt/format.h>

namespace vantile::logging {

std::string log_file_suffix(std::array<std::uint8_t, 2> random, std::uint64_t unix_seconds) {
  // Only the low 32 bits of the time are kept.
  return fmt::format("{:02x}{:02x}-{:08x}", random[0], random[1], static_cast<std::uint32_t>(unix_seconds));
}

std::string temporary_log_file_name(std::string_view prefix, std::uint64_t counter, std::string_view suffix) {
  return fmt::format("~{}{}-{}", prefix, counter, suffix);
}

std::string final_log_file_name(std::string_view prefix, std::uint64_t counter, std::string_view suffix) {
  return fmt::format("{}{}-{}", prefix, counter, suffix);
}

}  // namespace vantile::logging
