#pragma once

// The file names of the two log families in the log folder: finished
// installer logs ("12-3fa2-6760c9b1") and trace logs
// ("vnt_trace_12-3fa2-6760c9b1"). Files still being written start with "~"
// and match neither.

#include <string_view>

namespace vantile::installer {

inline constexpr std::string_view kInstallerLogPattern = R"(^\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";
inline constexpr std::string_view kTraceLogPattern = R"(^vnt_trace_\d+-[0-9a-f]{4}-[0-9a-f]{8}$)";

}  // namespace vantile::installer
