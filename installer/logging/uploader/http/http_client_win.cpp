#include <windows.h>
#include <winhttp.h>

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <climits>
#include <coroutine>
#include <optional>
#include <vector>

#include "installer/logging/uploader/http/http_client.h"
#include "installer/logging/uploader/http/winhttp_error.h"
#include "installer/logging/uploader/system_error.h"
#include "vantile/win/internet_handle.h"
#include "vantile/win/wide_string.h"

namespace vantile::logging::http {

struct HttpClient::Handles {
  win::UniqueInternet session;
  win::UniqueInternet connection;  // closed before the session
};

namespace {

constexpr DWORD kNotifications = WINHTTP_CALLBACK_FLAG_ALL_COMPLETIONS | WINHTTP_CALLBACK_FLAG_HANDLES |
                                 WINHTTP_CALLBACK_FLAG_SECURE_FAILURE;
// Some stacks report their own time-out as the socket's WSAETIMEDOUT.
constexpr DWORD kSocketTimedOut = 10060;
constexpr std::size_t kReadChunk = 64 * 1024;

// The stack's own time-outs, in whole milliseconds (at least 1: 0 would mean
// "no limit").
int stack_timeout_ms(std::chrono::nanoseconds bound) {
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(bound).count();
  return static_cast<int>(std::clamp<long long>(ms, 1, INT_MAX));
}

std::optional<async::Runtime::Clock::time_point> deadline_after(std::chrono::nanoseconds bound) {
  // Beyond a century the bound is as good as none, and adding it to the
  // clock could overflow.
  if (bound > std::chrono::hours(24 * 365 * 100)) return std::nullopt;
  return async::Runtime::Clock::now() + std::max(bound, std::chrono::nanoseconds::zero());
}

struct Event {
  DWORD status = 0;
  DWORD length = 0;        // bytes read, for READ_COMPLETE; bytes ready, for DATA_AVAILABLE
  DWORD_PTR api = 0;       // which call failed, for REQUEST_ERROR
  DWORD error = 0;         // why, for REQUEST_ERROR
  DWORD secure_flags = 0;  // for SECURE_FAILURE
};

const char* failed_call_text(DWORD_PTR api) {
  switch (api) {
    case API_SEND_REQUEST: return "error sending request";
    case API_RECEIVE_RESPONSE: return "error receiving response";
    case API_READ_DATA: return "error reading response body";
    case API_QUERY_DATA_AVAILABLE: return "error reading response body";
    default: return "request failed";
  }
}

void CALLBACK on_winhttp_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) noexcept;

}  // namespace

// One request, from opening its handle until the stack reports the handle
// closed. Its steps (response head, then body) run on the runtime thread.
// The stack's callbacks only record their events in the exchange's mailbox
// and raise its signal, which allocates nothing, so no event is ever lost to
// a lack of memory. The client owns the exchange and drops it once the stack
// reports WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING: after that the stack no
// longer knows its address.
//
// Whatever fails on the runtime thread (the stack, a deadline, or this
// process running out of memory) ends the exchange: its step completes with
// a failure and its handle is let go. Nothing here throws.
class HttpClient::Exchange final : private async::Runtime::Signal {
 public:
  explicit Exchange(HttpClient& client) : client_(client) {}
  Exchange(const Exchange&) = delete;
  Exchange& operator=(const Exchange&) = delete;
  ~Exchange() {
    cancel_timer();
    runtime().withdraw(*this);
  }

  async::Runtime& runtime() const noexcept { return client_.runtime_; }
  bool failed() const noexcept { return failure_.has_value(); }
  // Once the steps have ended: the status, or why there is none.
  std::expected<HttpResponse, HttpFailure> take_outcome() noexcept {
    if (failure_) return std::unexpected(std::move(*failure_));
    return HttpResponse{status_};
  }

  // Starts the request; the head step ends with HEADERS_AVAILABLE, an
  // error or the deadline.
  void start(const Handles& handles, const net::UploadUrl& url, const std::string& content_type,
             std::string body, std::chrono::nanoseconds timeout) noexcept {
    busy_ = true;
    timeout_ = timeout;
    request_body_ = std::move(body);
    try {
      open_and_send(handles, url, content_type);
    } catch (...) {
      fail_and_close(failure_from_current_exception("error sending request"));
    }
  }

  // Reads the response body to its end and drops it; the step ends with the
  // last read, an error or the body's deadline.
  void read_body() noexcept {
    busy_ = true;
    try {
      read_next();
    } catch (...) {
      fail_and_close(failure_from_current_exception("error reading response body"));
    }
  }

  // co_await step(): until the step started last has ended.
  auto step() noexcept {
    struct Awaiter {
      Exchange& exchange;
      bool await_ready() const noexcept { return !exchange.busy_; }
      void await_suspend(std::coroutine_handle<> awaiting) noexcept { exchange.waiter_ = awaiting; }
      void await_resume() const noexcept {}
    };
    return Awaiter{*this};
  }

  // Lets go of the request handle; the client drops this exchange once the
  // stack confirms.
  void close() noexcept {
    if (closed_) return;
    closed_ = true;
    const bool stack_confirms = request_ && callback_installed_;
    request_.reset();
    // Without a handle or a callback no confirmation comes. Dropped on the
    // signal rather than here, so that the caller may still read this
    // exchange's results.
    if (!stack_confirms) {
      forget_ = true;
      runtime().raise(*this);
    }
  }

  // The stack's threads (or inside a WinHTTP call on the runtime thread):
  // hands one event to the runtime thread.
  void deliver(const Event& event) noexcept {
    runtime().raise(*this, [this, &event] { mailbox_.put(event); });
  }

 private:
  enum class Phase { head, body, ended };

  // What the stack reported and the runtime thread has not yet seen.
  // Written and read under the runtime's lock.
  struct Mailbox {
    // One asynchronous call is pending at a time, and its completion is
    // handled before the next call starts, so the stack queues one event, or
    // two after a close. A full box is a broken promise of the stack: the
    // request fails, as it would on a lost event, instead of waiting for
    // ever.
    std::array<Event, 4> events{};
    std::size_t count = 0;
    bool overrun = false;
    DWORD secure_flags = 0;      // SECURE_FAILURE events, gathered
    bool handle_closed = false;  // HANDLE_CLOSING: the last event of all

    void put(const Event& event) noexcept {
      switch (event.status) {
        case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
          secure_flags |= event.secure_flags;
          return;
        case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
          handle_closed = true;
          return;
        default:
          if (count == events.size()) {
            overrun = true;
            return;
          }
          events[count++] = event;
      }
    }
  };

  // Runtime thread: the events recorded since the last time, in order.
  void on_signal() noexcept override {
    Mailbox mail;
    runtime().locked([this, &mail] { mail = std::exchange(mailbox_, Mailbox{}); });
    secure_flags_ |= mail.secure_flags;
    for (std::size_t i = 0; i < mail.count; ++i) handle(mail.events[i]);
    if (mail.overrun)
      fail_and_close(HttpFailure{HttpFailure::Kind::transport, "request failed: events of the HTTP stack were lost"});
    if (mail.handle_closed || forget_) client_.forget(this);  // destroys this exchange: nothing may follow
  }

  void open_and_send(const Handles& handles, const net::UploadUrl& url, const std::string& content_type) {
    if (request_body_.size() > MAXDWORD) return fail_transport("request body too large");

    request_.reset(::WinHttpOpenRequest(handles.connection.get(), L"POST", win::to_wide(url.path_and_query).c_str(),
                                        nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        url.scheme == "https" ? WINHTTP_FLAG_SECURE : 0));
    if (!request_) return fail_call("error opening request", ::GetLastError());

    DWORD_PTR context = reinterpret_cast<DWORD_PTR>(this);
    if (!::WinHttpSetOption(request_.get(), WINHTTP_OPTION_CONTEXT_VALUE, &context, sizeof context))
      return fail_call("error opening request", ::GetLastError());
    if (::WinHttpSetStatusCallback(request_.get(), on_winhttp_status, kNotifications, 0) ==
        WINHTTP_INVALID_STATUS_CALLBACK)
      return fail_call("error opening request", ::GetLastError());
    callback_installed_ = true;

    // Redirects are not followed; no cookie, no credentials are sent on the
    // stack's own initiative.
    DWORD disabled = WINHTTP_DISABLE_REDIRECTS | WINHTTP_DISABLE_COOKIES;
    if (!::WinHttpSetOption(request_.get(), WINHTTP_OPTION_DISABLE_FEATURE, &disabled, sizeof disabled))
      return fail_call("error opening request", ::GetLastError());
    DWORD autologon = WINHTTP_AUTOLOGON_SECURITY_LEVEL_HIGH;
    ::WinHttpSetOption(request_.get(), WINHTTP_OPTION_AUTOLOGON_POLICY, &autologon, sizeof autologon);

    // The deadlines (one up to the head, then one for the body) are the
    // bounds. Closing the handle when one passes cancels the request, but not
    // every stack aborts a pending receive on close, and not every stack
    // applies a limit changed on a request already under way. So the stack's
    // own limits are set to the same bound from the start, receiving
    // included: then a body that stalls still lets go of its handle no
    // later than one bound after the last receive began.
    const int bound_ms = stack_timeout_ms(timeout_);
    DWORD head_ms = static_cast<DWORD>(bound_ms);
    ::WinHttpSetTimeouts(request_.get(), bound_ms, bound_ms, bound_ms, bound_ms);
    ::WinHttpSetOption(request_.get(), WINHTTP_OPTION_RECEIVE_RESPONSE_TIMEOUT, &head_ms, sizeof head_ms);
    start_deadline();

    headers_ = L"Content-Type: " + win::to_wide(content_type);
    const auto size = static_cast<DWORD>(request_body_.size());
    if (!::WinHttpSendRequest(request_.get(), headers_.c_str(), static_cast<DWORD>(headers_.size()),
                              request_body_.data(), size, size, context))
      return fail_call("error sending request", ::GetLastError());
  }

  // One event of the stack, in the order it was reported.
  void handle(const Event& event) noexcept {
    try {
      switch (event.status) {
        case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
          if (phase_ == Phase::head && !::WinHttpReceiveResponse(request_.get(), nullptr))
            fail_call("error receiving response", ::GetLastError());
          break;
        case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
          if (phase_ == Phase::head) on_head();
          break;
        case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
          if (phase_ == Phase::body) on_data_available(event.length);
          break;
        case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
          if (phase_ == Phase::body) on_read(event.length);
          break;
        case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR:
          if (phase_ != Phase::ended) on_error(event);
          break;
        default:
          break;
      }
    } catch (...) {
      fail_and_close(failure_from_current_exception(phase_ == Phase::body ? "error reading response body"
                                                                          : "error receiving response"));
    }
  }

  void start_deadline() {
    if (const auto deadline = deadline_after(timeout_))
      timer_ = runtime().start_timer(*deadline, [this] { on_deadline(); });
  }

  void on_head() {
    cancel_timer();
    // The body gets a bound of its own, counted from now: a server that
    // sends its head and then stalls or trickles must not hold the upload
    // (and whoever waits for it) for ever.
    start_deadline();
    DWORD status = 0;
    DWORD size = sizeof status;
    if (!::WinHttpQueryHeaders(request_.get(), WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER,
                               WINHTTP_HEADER_NAME_BY_INDEX, &status, &size, WINHTTP_NO_HEADER_INDEX))
      return fail_call("error receiving response", ::GetLastError());
    status_ = static_cast<std::uint16_t>(status);
    phase_ = Phase::body;
    end_step();
  }

  // Each piece of the body is awaited with WinHttpQueryDataAvailable, which
  // ends as soon as any byte is there, and then read from what has arrived.
  // A read alone may wait until the whole buffer is filled on some stacks,
  // and a close does not cut that wait short: a body trickling in would hold
  // the handle long past its deadline.
  void read_next() {
    if (!::WinHttpQueryDataAvailable(request_.get(), nullptr))
      fail_call("error reading response body", ::GetLastError());
  }

  void on_data_available(DWORD available) {
    if (available == 0) return end_body();
    if (read_buffer_.empty()) read_buffer_.resize(kReadChunk);
    const auto size = static_cast<DWORD>(std::min<std::size_t>(available, read_buffer_.size()));
    if (!::WinHttpReadData(request_.get(), read_buffer_.data(), size, nullptr))
      fail_call("error reading response body", ::GetLastError());
  }

  void on_read(DWORD length) {
    if (length == 0) return end_body();
    read_next();  // the piece is dropped: nothing of the body is kept
  }

  void end_body() noexcept {
    phase_ = Phase::ended;
    cancel_timer();
    end_step();
  }

  void on_error(const Event& event) {
    const bool timed_out = event.error == ERROR_WINHTTP_TIMEOUT || event.error == kSocketTimedOut;
    if (timed_out && phase_ == Phase::head) return fail(HttpFailure{HttpFailure::Kind::timeout, {}});
    // The stack's own limit and the body's deadline say the same thing.
    if (timed_out && phase_ == Phase::body) return fail_body_timeout();
    fail_call(failed_call_text(event.api), event.error);
  }

  void on_deadline() noexcept {
    timer_.reset();
    if (phase_ == Phase::ended) return;
    try {
      if (phase_ == Phase::head)
        fail(HttpFailure{HttpFailure::Kind::timeout, {}});
      else
        fail_body_timeout();
    } catch (...) {
      fail(failure_from_current_exception("error reading response body"));
    }
    close();
  }

  void fail_body_timeout() { fail_call("error reading response body", ERROR_WINHTTP_TIMEOUT); }

  void fail_call(const char* what, DWORD error) {
    fail_transport(fmt::format("{}: {}", what, winhttp_error_text(error, secure_flags_)));
  }
  void fail_transport(std::string reason) { fail(HttpFailure{HttpFailure::Kind::transport, std::move(reason)}); }

  void fail_and_close(HttpFailure failure) noexcept {
    fail(std::move(failure));
    close();
  }

  void fail(HttpFailure failure) noexcept {
    if (!failure_) failure_ = std::move(failure);
    phase_ = Phase::ended;
    cancel_timer();
    end_step();
  }

  void end_step() noexcept {
    busy_ = false;
    if (waiter_) std::exchange(waiter_, {}).resume();
  }

  void cancel_timer() noexcept {
    if (timer_) runtime().cancel_timer(*std::exchange(timer_, std::nullopt));
  }

  HttpClient& client_;
  win::UniqueInternet request_;
  bool callback_installed_ = false;
  bool closed_ = false;
  bool forget_ = false;  // closed without a confirmation to come
  Mailbox mailbox_;
  std::wstring headers_;
  std::string request_body_;  // the stack reads it until the request is sent
  Phase phase_ = Phase::head;
  bool busy_ = false;
  std::coroutine_handle<> waiter_;
  std::optional<async::Runtime::TimerId> timer_;
  std::optional<HttpFailure> failure_;
  DWORD secure_flags_ = 0;
  std::uint16_t status_ = 0;
  std::chrono::nanoseconds timeout_{};
  std::vector<char> read_buffer_;  // one piece of the response body at a time
};

namespace {

// Runs on the stack's threads (or inside a WinHTTP call on the runtime
// thread): copy what the event says and hand it to the runtime thread.
void CALLBACK on_winhttp_status(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD length) noexcept {
  auto* exchange = reinterpret_cast<HttpClient::Exchange*>(context);
  if (exchange == nullptr) return;
  Event event{status, length};
  switch (status) {
    case WINHTTP_CALLBACK_STATUS_REQUEST_ERROR: {
      const auto* result = static_cast<const WINHTTP_ASYNC_RESULT*>(info);
      event.api = result->dwResult;
      event.error = result->dwError;
      break;
    }
    case WINHTTP_CALLBACK_STATUS_SECURE_FAILURE:
      if (info != nullptr) event.secure_flags = *static_cast<const DWORD*>(info);
      break;
    case WINHTTP_CALLBACK_STATUS_DATA_AVAILABLE:
      if (info != nullptr) event.length = *static_cast<const DWORD*>(info);
      break;
    case WINHTTP_CALLBACK_STATUS_SENDREQUEST_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HEADERS_AVAILABLE:
    case WINHTTP_CALLBACK_STATUS_READ_COMPLETE:
    case WINHTTP_CALLBACK_STATUS_HANDLE_CLOSING:
      break;
    default:
      return;
  }
  exchange->deliver(event);
}

}  // namespace

HttpFailure failure_from_current_exception(const char* what) noexcept {
  HttpFailure failure{HttpFailure::Kind::transport, {}};
  try {
    failure.reason = fmt::format("{}: {}", what, SystemError::from_exception(std::current_exception()).display_text());
  } catch (...) {
    failure.reason = "out of memory";  // short enough to be kept without allocating
  }
  return failure;
}

HttpClient::HttpClient(async::Runtime& runtime, const net::UploadUrl& url, std::unique_ptr<Handles> handles)
    : runtime_(runtime), url_(url), handles_(std::move(handles)) {}

HttpClient::~HttpClient() {
  // The stack still holds the address of an exchange that was not closed:
  // freeing it would let a late callback write into freed memory.
  if (!exchanges_.empty()) std::terminate();
}

std::expected<std::unique_ptr<HttpClient>, std::string> HttpClient::open(async::Runtime& runtime,
                                                                         const net::UploadUrl& url) {
  auto handles = std::make_unique<Handles>();
  // No user agent: the request carries only the headers the protocol needs.
  handles->session.reset(::WinHttpOpen(nullptr, WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                       WINHTTP_NO_PROXY_BYPASS, WINHTTP_FLAG_ASYNC));
  if (!handles->session)
    return std::unexpected(fmt::format("error opening session: {}", winhttp_error_text(::GetLastError(), 0)));
  handles->connection.reset(
      ::WinHttpConnect(handles->session.get(), win::to_wide(url.host).c_str(), url.port, 0));
  if (!handles->connection)
    return std::unexpected(fmt::format("error opening connection: {}", winhttp_error_text(::GetLastError(), 0)));
  return std::unique_ptr<HttpClient>(new HttpClient(runtime, url, std::move(handles)));
}

async::Task<std::expected<HttpResponse, HttpFailure>> HttpClient::post(std::string content_type, std::string body,
                                                                      std::chrono::nanoseconds timeout) {
  if (url_.scheme != "http" && url_.scheme != "https")
    co_return std::unexpected(
        HttpFailure{HttpFailure::Kind::transport, fmt::format("URL scheme is not allowed: {}", url_.scheme)});

  exchanges_.push_back(std::make_unique<Exchange>(*this));
  // From here on nothing throws: the exchange is closed on every path.
  Exchange& exchange = *exchanges_.back();
  exchange.start(*handles_, url_, content_type, std::move(body), timeout);
  co_await exchange.step();
  if (!exchange.failed()) {
    exchange.read_body();
    co_await exchange.step();
  }
  auto outcome = exchange.take_outcome();
  exchange.close();
  co_return outcome;
}

void HttpClient::forget(Exchange* exchange) noexcept {
  std::erase_if(exchanges_, [exchange](const std::unique_ptr<Exchange>& owned) { return owned.get() == exchange; });
  if (exchanges_.empty() && close_waiter_) std::exchange(close_waiter_, {}).resume();
}

bool HttpClient::Closing::await_ready() const noexcept { return client.exchanges_.empty(); }

void HttpClient::Closing::await_suspend(std::coroutine_handle<> awaiting) const noexcept {
  client.close_waiter_ = awaiting;
}

void HttpClient::Closing::await_resume() const noexcept { client.handles_.reset(); }

}  // namespace vantile::logging::http
