#pragma once

// An HTTP/1.1 client for one endpoint over the system's HTTP stack (WinHTTP),
// so TLS runs through the system's provider and certificate store. Requests
// run asynchronously on the runtime that opened the client: any number may be
// in flight together, and each completes on the runtime thread.
//
// The client follows no redirect, sends no cookie or credentials and retries
// nothing. Close it with close() before dropping it.

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <expected>
#include <list>
#include <memory>
#include <string>

#include "installer/logging/net/upload_url.h"
#include "installer/logging/uploader/async/runtime.h"
#include "installer/logging/uploader/async/task.h"

namespace vantile::logging::http {

struct HttpResponse {
  std::uint16_t status = 0;  // the body was read to its end and dropped
};

struct HttpFailure {
  enum class Kind { timeout, transport };
  Kind kind;
  std::string reason;  // for transport failures: what failed and the stack's message
};

// A transport failure for the exception in flight, from this process rather
// than the stack: "<what>: <the failure's text>" (memory that ran out shows
// as the system's not-enough-memory error). Never throws: when even the
// text does not fit in memory, the reason is "out of memory".
HttpFailure failure_from_current_exception(const char* what) noexcept;

class HttpClient {
 public:
  // Opens a session for the URL's host. On failure returns the stack's reason.
  static std::expected<std::unique_ptr<HttpClient>, std::string> open(async::Runtime& runtime,
                                                                      const net::UploadUrl& url);
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;
  ~HttpClient();

  // POSTs the body to the URL's path with the given Content-Type value (a
  // checked header value). `timeout` bounds connecting, sending and
  // receiving the status line and headers (a timeout failure); the same
  // length of time, counted anew from the arrival of the head, bounds reading
  // the response body to its end (a transport failure that says it timed
  // out). The body is read in pieces and dropped, so its size costs no
  // memory.
  // Throws (std::bad_alloc) only before the request exists. From then on
  // every failure, running out of memory included, ends the request as a
  // transport failure, and its handle is let go.
  async::Task<std::expected<HttpResponse, HttpFailure>> post(std::string content_type, std::string body,
                                                            std::chrono::nanoseconds timeout);

  // co_await close(): completes once the stack has let go of every request
  // of this client, then closes the session. Allocates nothing, so a client
  // can always be closed.
  struct Closing {
    HttpClient& client;
    bool await_ready() const noexcept;
    void await_suspend(std::coroutine_handle<> awaiting) const noexcept;
    void await_resume() const noexcept;
  };
  Closing close() noexcept { return Closing{*this}; }

  class Exchange;

 private:
  struct Handles;
  HttpClient(async::Runtime& runtime, const net::UploadUrl& url, std::unique_ptr<Handles> handles);
  void forget(Exchange* exchange) noexcept;

  async::Runtime& runtime_;
  net::UploadUrl url_;
  std::unique_ptr<Handles> handles_;
  std::list<std::unique_ptr<Exchange>> exchanges_;
  std::coroutine_handle<> close_waiter_;
};

}  // namespace vantile::logging::http
