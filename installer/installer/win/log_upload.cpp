/*
 * Prunes and uploads one family of log files in a folder through a logging::Uploader whose result
 * hook is report_upload_result. Each upload's outcome is printed; a file that uploaded is deleted
 * and one that failed stays. Pruning runs before uploading, and every error is printed instead of
 * returned.
 */
#include "installer/installer/win/log_upload.h"

#include <fmt/format.h>

#include <chrono>

#include "installer/installer/console_lines.h"
#include "installer/logging/uploader/uploader.h"
#include "vantile/win/wide_string.h"

namespace vantile::installer {

namespace {

using namespace std::chrono_literals;

// 604,800 seconds is seven days.
constexpr std::chrono::seconds kMaxLogAge = 604800s;
constexpr std::chrono::seconds kRequestTimeout = 60s;

}  // namespace

// The parameters are taken by value so they live in the coroutine frame across the co_await on the
// delete.
logging::async::Task<void> report_upload_result(std::filesystem::path folder, std::string file_name,
                                                logging::UploadOutcome outcome) {
  if (!outcome) {
    // The file stays for a later run, until it ages out.
    print_line(fmt::format("Upload failed for {}: {}", file_name, outcome.error().display_text()));
    co_return;
  }
  print_line(fmt::format("Upload succeeded for {}: {}", file_name, *outcome));
  co_await logging::delete_log_file(folder / win::to_wide(file_name));
}

void prune_and_upload_logs(const std::filesystem::path& folder, std::string_view updater_id,
                           std::string_view pattern, std::optional<std::string> url) {
  auto filename_regex = logging::compile_filename_regex(pattern);
  if (!filename_regex) {
    print_error_line(fmt::format("Warning: failed to build log uploader: {}", filename_regex.error().display_text()));
    return;
  }
  // The hook copies folder into the lambda and hands each file's name and outcome to
  // report_upload_result.
  const logging::Uploader uploader(logging::UploaderConfig{
      std::string(updater_id), std::move(url), std::nullopt, kRequestTimeout, std::move(*filename_regex),
      kMaxUploadedFiles, [folder](std::string file_name, logging::UploadOutcome outcome) {
        return report_upload_result(folder, std::move(file_name), std::move(outcome));
      }});

  print_line(fmt::format("Number of files pruned: {}", uploader.prune_old_logs(folder, kMaxLogAge)));
  const auto uploaded = uploader.upload(folder);
  if (uploaded)
    print_line(fmt::format("Number of files uploaded: {}", *uploaded));
  else
    print_error_line(fmt::format("Warning: failed to upload logs: {}", uploaded.error().display_text()));
}

}  // namespace vantile::installer
