#pragma once

// The log uploader: for one family of log files (chosen by a file-name
// pattern) it deletes the expired files of a folder and uploads the others
// to the log endpoint, one HTTPS POST of multipart form data per file.
//
//   UploaderConfig config{updater_id, {}, {}, 60s, std::move(pattern), 10, report};
//   const Uploader uploader(std::move(config));
//   fmt::print("Number of files pruned: {}\n", uploader.prune_old_logs(folder, 604800s));
//   auto uploaded = uploader.upload(folder);
//
// Every operation builds its own single-threaded runtime on the calling
// thread and releases it before returning; an Uploader holds no handles and
// is never changed after construction.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "installer/logging/uploader/async/task.h"
#include "installer/logging/uploader/boundary.h"
#include "installer/logging/uploader/log_selection.h"
#include "installer/logging/uploader/system_error.h"
#include "installer/logging/uploader/upload_error.h"

namespace vantile::logging {

// Told each file's outcome, with the file's name (its final path component).
// Called on the upload call's runtime thread as soon as that file's upload
// has ended, so in the order uploads finish; other uploads may still be in
// flight. It must not block that thread: blocking work goes through
// async::spawn_blocking (delete_log_file does). The upload awaits the
// returned task before the file counts as done.
using UploadResultHook = std::function<async::Task<void>(std::string file_name, UploadOutcome outcome)>;

struct UploaderConfig {
  std::string updater_id;                // sent with every file as the field "updater_id"
  std::optional<std::string> url;        // none: default_upload_url()
  std::optional<std::string> boundary;   // none: a fresh make_multipart_boundary()
  // Bound of one request up to its response head (a Timeout), and again of
  // reading its response body, counted from the head (a Transport).
  std::chrono::nanoseconds request_timeout{};
  std::regex filename_regex;             // selects the family's files by name
  std::size_t max_files = 0;             // most files one upload call sends
  UploadResultHook on_result;            // empty: outcomes are dropped
};

// The file system's current time in 100-nanosecond ticks since 1601.
using FileTimeNow = std::function<std::uint64_t()>;

class Uploader {
 public:
  // Applies the defaults; a configured url or boundary is taken unchecked
  // (upload() reports one that cannot be used). A boundary that cannot be
  // made (the system's random source fails, or memory runs out) is
  // upload()'s Boundary error, not an exception; pruning needs none. The
  // random source is a parameter for tests.
  explicit Uploader(UploaderConfig config);
  Uploader(UploaderConfig config, const detail::RandomBytes& random_bytes);

  const std::string& url() const noexcept { return url_; }
  const std::string& updater_id() const noexcept { return updater_id_; }
  const std::string& boundary() const noexcept { return boundary_; }
  std::chrono::nanoseconds request_timeout() const noexcept { return request_timeout_; }
  std::size_t max_files() const noexcept { return max_files_; }

  // The family's files in `directory`, in the order the file system lists
  // them; directories and links are left out. The first error ends the
  // listing and is returned instead.
  // Memory that runs out is the system's not-enough-memory error.
  std::expected<std::vector<LogFile>, SystemError> list_log_files(
      const std::filesystem::path& directory) const noexcept;

  // Deletes the family's files last written more than `max_age` ago (files
  // exactly that old, and files dated in the future, stay) and returns how
  // many it found expired, deleted or not. Never fails and never throws:
  // problems go to standard error as warnings. The clock is a parameter for
  // tests.
  std::size_t prune_old_logs(const std::filesystem::path& directory, std::chrono::nanoseconds max_age) const noexcept;
  std::size_t prune_old_logs(const std::filesystem::path& directory, std::chrono::nanoseconds max_age,
                             const FileTimeNow& now) const noexcept;

  // Uploads the first max_files of the family's files in name order, all at
  // the same time, and tells on_result each file's outcome. Returns the
  // number of files attempted, whatever their outcomes; an error only when
  // the call fails as a whole, before any file is sent (ReadDir, Runtime,
  // Url, Boundary, Header, Transport when no HTTP session can be opened, or
  // Aborted). Never throws: what fails for one file (its read, its request,
  // the hook) is that file's, which stays in the folder, and the others go on.
  std::expected<std::size_t, UploadError> upload(const std::filesystem::path& directory) const noexcept;
  // upload() after its listing: sorts, caps and uploads files already listed
  // by list_log_files. A file that has gone since is that file's ReadFile.
  std::expected<std::size_t, UploadError> upload_files(std::vector<LogFile> files) const noexcept;

 private:
  std::string url_;
  std::string updater_id_;
  std::string boundary_;
  std::chrono::nanoseconds request_timeout_;
  std::regex filename_regex_;
  std::size_t max_files_;
  UploadResultHook on_result_;
  std::exception_ptr boundary_failure_;  // why boundary_ is empty, if it could not be made
};

// "https://" + the build's log upload host + "/installer/log".
std::string default_upload_url();

// A family's pattern, or the Regex error that says why it does not compile.
std::expected<std::regex, UploadError> compile_filename_regex(std::string_view pattern);

// Deletes one file on the current runtime's blocking pool. A file that is
// already gone is no error; any other failure is written to standard error as
// "Warning: failed to delete log file <path>: <error>". Runtime thread only.
// Throws (std::bad_alloc) only when the task itself cannot be made.
async::Task<void> delete_log_file(std::filesystem::path path);

}  // namespace vantile::logging
