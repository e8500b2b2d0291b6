#pragma once

// Pruning and upload of one family of log files at the installer's exit,
// with a line printed for each count and each file's outcome.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "installer/logging/uploader/async/task.h"
#include "installer/logging/uploader/upload_error.h"

namespace vantile::installer {

inline constexpr std::size_t kMaxUploadedFiles = 10;

// Deletes the family's files in the folder that are older than seven days,
// then uploads the first ten by name, each bounded by 60 seconds. url
// replaces the build's log endpoint (tests point it at a loopback server);
// absent, the endpoint is the build's. Never fails: every problem is printed
// as a warning.
void prune_and_upload_logs(const std::filesystem::path& folder, std::string_view updater_id,
                           std::string_view pattern, std::optional<std::string> url = std::nullopt);

// The uploader's result hook: prints the file's outcome and deletes a file
// that was uploaded.
logging::async::Task<void> report_upload_result(std::filesystem::path folder, std::string file_name,
                                                logging::UploadOutcome outcome);

}  // namespace vantile::installer
