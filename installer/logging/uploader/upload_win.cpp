#include <windows.h>

#include <exception>
#include <memory>
#include <optional>

#include "installer/logging/net/header_value.h"
#include "installer/logging/net/multipart.h"
#include "installer/logging/net/upload_url.h"
#include "installer/logging/uploader/async/runtime.h"
#include "installer/logging/uploader/async/spawn_blocking.h"
#include "installer/logging/uploader/async/when_all.h"
#include "installer/logging/uploader/file_content.h"
#include "installer/logging/uploader/http/http_client.h"
#include "installer/logging/uploader/uploader.h"

namespace vantile::logging {
namespace {

// What every file's task of one upload call shares, read-only.
struct UploadJob {
  http::HttpClient& client;
  const std::string& updater_id;
  const std::string& boundary;
  const std::string& content_type;
  std::chrono::nanoseconds request_timeout;
  const UploadResultHook& on_result;
};

// The request body of one file. It is as large as the file, and like the
// file's content it may not fit in memory; that fails this file as a read
// that runs out of memory does, and the file stays for a later run.
std::expected<std::string, SystemError> make_body(const UploadJob& job, std::string_view name,
                                                  std::string_view content) {
  try {
    return net::build_multipart_body(job.updater_id, name, content, job.boundary);
  } catch (...) {
    return std::unexpected(SystemError::from_exception(std::current_exception()));
  }
}

// What an exception that ends a whole call turns into; the files stay for a
// later run.
std::unexpected<UploadError> aborted() noexcept {
  return std::unexpected(UploadError(upload_errors::Aborted{SystemError::from_exception(std::current_exception())}));
}

async::Task<UploadOutcome> upload_file(const UploadJob& job, const LogFile& file) {
  std::expected<std::string, SystemError> content;
  try {
    content = co_await async::spawn_blocking([&file] { return read_file_content(file.path); });
  } catch (...) {
    // The read could not be handed to the pool.
    content = std::unexpected(SystemError::from_exception(std::current_exception()));
  }
  if (!content) co_return std::unexpected(upload_errors::ReadFile{file.path, std::move(content.error())});

  auto body = make_body(job, file.name, *content);
  content = std::string();  // the body holds a copy; do not keep both in memory
  if (!body) co_return std::unexpected(upload_errors::ReadFile{file.path, std::move(body.error())});

  std::expected<http::HttpResponse, http::HttpFailure> response;
  try {
    response = co_await job.client.post(job.content_type, std::move(*body), job.request_timeout);
  } catch (...) {
    // The request could not be made; once made, it ends with an outcome.
    response = std::unexpected(http::failure_from_current_exception("error sending request"));
  }
  if (!response) {
    if (response.error().kind == http::HttpFailure::Kind::timeout)
      co_return std::unexpected(upload_errors::Timeout{job.request_timeout});
    co_return std::unexpected(upload_errors::Transport{std::move(response.error().reason)});
  }
  if (response->status < 200 || response->status > 299)
    co_return std::unexpected(upload_errors::HttpStatus{response->status});
  co_return response->status;
}

// One file's task: whatever fails in it stays with that file, which is left
// in the folder for a later run, and never reaches the other files.
async::Task<void> upload_and_report(const UploadJob& job, LogFile file) {
  std::optional<UploadOutcome> outcome;
  try {
    outcome.emplace(co_await upload_file(job, file));
  } catch (...) {
    // The upload could not even begin (or its outcome not be made): as for a
    // file whose content does not fit in memory.
    outcome.emplace(std::unexpected(
        upload_errors::ReadFile{file.path, SystemError::from_exception(std::current_exception())}));
  }
  if (!job.on_result) co_return;
  try {
    co_await job.on_result(std::move(file.name), std::move(*outcome));
  } catch (...) {
    // The hook did not finish: whatever it left undone (deleting an uploaded
    // file) is done by a later run.
  }
}

// Waits for the client to let go of every request, however the tasks ended.
// Throws only what keeps every file from being started; a file's own failure
// stays that file's.
async::Task<void> upload_all(const UploadJob& job, std::vector<LogFile> files) {
  std::exception_ptr failure;
  try {
    std::vector<async::Task<void>> tasks;
    tasks.reserve(files.size());
    for (LogFile& file : files) {
      try {
        tasks.push_back(upload_and_report(job, std::move(file)));
      } catch (...) {
        // No memory for this file's task: the file stays, the others go on.
      }
    }
    auto all = async::when_all(std::move(tasks));
    try {
      co_await std::move(all);
    } catch (...) {
      // A task that could not be started, or whose file failed beyond
      // reporting: only that file stays.
    }
  } catch (...) {
    failure = std::current_exception();
  }
  co_await job.client.close();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::expected<std::size_t, UploadError> Uploader::upload(const std::filesystem::path& directory) const noexcept {
  auto files = list_log_files(directory);
  try {
    if (!files) return std::unexpected(upload_errors::ReadDir{directory, std::move(files.error())});
  } catch (...) {
    return aborted();
  }
  return upload_files(std::move(*files));
}

std::expected<std::size_t, UploadError> Uploader::upload_files(std::vector<LogFile> files) const noexcept {
  try {
    keep_first_by_name(files, max_files_);
    const std::size_t attempted = files.size();

    // Runtime, URL, boundary and header value are checked even when there is
    // nothing to send, so a broken configuration shows on every run.
    auto runtime = async::Runtime::create();
    if (!runtime) return std::unexpected(upload_errors::Runtime{SystemError::from(runtime.error())});
    const auto url = net::parse_upload_url(url_);
    if (!url) return std::unexpected(upload_errors::Url{url.error()});
    if (boundary_failure_)
      return std::unexpected(upload_errors::Boundary{SystemError::from_exception(boundary_failure_)});
    const std::string content_type = "multipart/form-data; boundary=" + boundary_;
    if (!net::is_valid_header_value(content_type))
      return std::unexpected(upload_errors::Header{"failed to parse header value"});
    auto client = http::HttpClient::open(**runtime, *url);
    if (!client) return std::unexpected(upload_errors::Transport{std::move(client.error())});

    const UploadJob job{**client, updater_id_, boundary_, content_type, request_timeout_, on_result_};
    // upload_all has let go of every request before it ends, even by an
    // exception, so the client may go however it ends.
    (*runtime)->block_on(upload_all(job, std::move(files)));
    return attempted;
  } catch (...) {
    return aborted();
  }
}

}  // namespace vantile::logging
