#include <windows.h>

#include <exception>
#include <memory>
#include <new>
#include <stdexcept>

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
  } catch (const std::bad_alloc&) {
    return std::unexpected(SystemError::from_win32(ERROR_NOT_ENOUGH_MEMORY));
  } catch (const std::length_error&) {
    return std::unexpected(SystemError::from_win32(ERROR_NOT_ENOUGH_MEMORY));
  }
}

async::Task<UploadOutcome> upload_file(const UploadJob& job, std::filesystem::path path, std::string name) {
  auto content = co_await async::spawn_blocking([&path] { return read_file_content(path); });
  if (!content) co_return std::unexpected(upload_errors::ReadFile{path, std::move(content.error())});

  auto body = make_body(job, name, *content);
  content = std::string();  // the body holds a copy; do not keep both in memory
  if (!body) co_return std::unexpected(upload_errors::ReadFile{path, std::move(body.error())});

  auto response = co_await job.client.post(job.content_type, std::move(*body), job.request_timeout);
  if (!response) {
    if (response.error().kind == http::HttpFailure::Kind::timeout)
      co_return std::unexpected(upload_errors::Timeout{job.request_timeout});
    co_return std::unexpected(upload_errors::Transport{std::move(response.error().reason)});
  }
  if (response->status < 200 || response->status > 299)
    co_return std::unexpected(upload_errors::HttpStatus{response->status});
  co_return response->status;
}

async::Task<void> upload_and_report(const UploadJob& job, LogFile file) {
  UploadOutcome outcome = co_await upload_file(job, file.path, file.name);
  if (job.on_result) co_await job.on_result(std::move(file.name), std::move(outcome));
}

async::Task<void> upload_all(const UploadJob& job, std::vector<LogFile> files) {
  std::vector<async::Task<void>> tasks;
  tasks.reserve(files.size());
  for (LogFile& file : files) tasks.push_back(upload_and_report(job, std::move(file)));

  // The client must see every request closed before it goes, even when a
  // task failed with an exception.
  std::exception_ptr failure;
  try {
    co_await async::when_all(std::move(tasks));
  } catch (...) {
    failure = std::current_exception();
  }
  co_await job.client.close();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

std::expected<std::size_t, UploadError> Uploader::upload(const std::filesystem::path& directory) const {
  auto files = list_log_files(directory);
  if (!files) return std::unexpected(upload_errors::ReadDir{directory, std::move(files.error())});
  return upload_files(std::move(*files));
}

std::expected<std::size_t, UploadError> Uploader::upload_files(std::vector<LogFile> files) const {
  keep_first_by_name(files, max_files_);
  const std::size_t attempted = files.size();

  // Runtime, URL and header value are checked even when there is nothing to
  // send, so a broken configuration shows on every run.
  auto runtime = async::Runtime::create();
  if (!runtime) return std::unexpected(upload_errors::Runtime{SystemError::from(runtime.error())});
  const auto url = net::parse_upload_url(url_);
  if (!url) return std::unexpected(upload_errors::Url{url.error()});
  const std::string content_type = "multipart/form-data; boundary=" + boundary_;
  if (!net::is_valid_header_value(content_type))
    return std::unexpected(upload_errors::Header{"failed to parse header value"});
  auto client = http::HttpClient::open(**runtime, *url);
  if (!client) return std::unexpected(upload_errors::Transport{std::move(client.error())});

  const UploadJob job{**client, updater_id_, boundary_, content_type, request_timeout_, on_result_};
  (*runtime)->block_on(upload_all(job, std::move(files)));
  return attempted;
}

}  // namespace vantile::logging
