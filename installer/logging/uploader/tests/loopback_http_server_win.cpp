#include <winsock2.h>
#include <ws2tcpip.h>

#include "installer/logging/uploader/tests/loopback_http_server.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <stdexcept>

namespace vantile::testing {
namespace {

// Lengths are compared first, then each byte after tolower on its unsigned value, so
// "content-length" matches "Content-Length".
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Each send is given at most 1 MiB so the length fits send's int, and partial sends are looped
// over. For example, 2.5 MiB goes out in three or more calls. Returns false at the first error or
// zero-byte send.
bool send_all(SOCKET socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const int sent = ::send(socket, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)), 0);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Appends what the connection has next. False at its end, on an error, or
// once the server stops: clients keep idle connections open for a while, and
// shutting a socket down does not wake a blocked receive everywhere, so the
// wait is done in short steps.
bool receive_more(SOCKET socket, std::string& pending, const std::atomic<bool>& stopping) {
  // Each pass waits at most 50 ms in select, so a stop is noticed within about that time. Each
  // true return appends what one recv of up to 64 KiB delivered.
  for (;;) {
    if (stopping) return false;
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    timeval step{0, 50 * 1000};
    const int ready = ::select(0, &readable, nullptr, nullptr, &step);
    if (ready < 0) return false;
    if (ready == 0) continue;
    char buffer[65536];
    const int got = ::recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    return true;
  }
}

// Reads one request from the connection; `pending` keeps bytes that arrived
// beyond it. False at the end of the connection or on an error.
bool read_request(SOCKET socket, std::string& pending, ReceivedRequest& request,
                  const std::atomic<bool>& stopping) {
  // Bytes keep arriving until the blank line that ends the head is buffered.
  std::size_t head_end;
  while ((head_end = pending.find("\r\n\r\n")) == std::string::npos) {
    if (!receive_more(socket, pending, stopping)) return false;
  }
  const std::string head = pending.substr(0, head_end);
  // The four bytes of "\r\n\r\n" are dropped with the head, so pending starts at the body or at
  // the next request.
  pending.erase(0, head_end + 4);

  // The request line runs up to the first CRLF. "POST /installer/log HTTP/1.1" gives method "POST"
  // and target "/installer/log".
  std::size_t line_end = head.find("\r\n");
  const std::string request_line = head.substr(0, line_end);
  const std::size_t first_space = request_line.find(' ');
  const std::size_t second_space = request_line.find(' ', first_space + 1);
  request.method = request_line.substr(0, first_space);
  request.target = request_line.substr(first_space + 1, second_space - first_space - 1);
  // Each later line splits at its first colon and the spaces before the value are trimmed. Lines
  // without a colon are skipped, and headers keep the order they were sent in.
  while (line_end != std::string::npos) {
    const std::size_t start = line_end + 2;
    line_end = head.find("\r\n", start);
    const std::string line = head.substr(start, line_end == std::string::npos ? std::string::npos : line_end - start);
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }

  // Without Content-Length, or with text from_chars cannot read, length stays 0 and the body is
  // empty.
  std::size_t length = 0;
  if (const std::string* text = request.header("Content-Length"))
    std::from_chars(text->data(), text->data() + text->size(), length);
  while (pending.size() < length) {
    if (!receive_more(socket, pending, stopping)) return false;
  }
  // Whatever follows the body stays in pending for the next request on a keep-alive connection.
  request.body = pending.substr(0, length);
  pending.erase(0, length);
  return true;
}

// Set on the server's threads for as long as they run.
thread_local bool t_serving = false;

}  // namespace

// Only the accept and serve threads set t_serving, so every other thread reads false.
bool on_loopback_server_thread() noexcept { return t_serving; }

// With duplicate names, the first header in sent order wins.
const std::string* ReceivedRequest::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (equal_ignoring_case(key, name)) return &value;
  return nullptr;
}

// Takes the text between the first `; filename="` and the next `"\r\n`. For a field with
// filename="a.log" the result is "a.log". If no closing quote follows, the rest of the body is
// returned.
std::string ReceivedRequest::uploaded_file_name() const {
  constexpr std::string_view kMarker = "; filename=\"";
  const std::size_t start = body.find(kMarker);
  if (start == std::string::npos) return {};
  const std::size_t name_start = start + kMarker.size();
  return body.substr(name_start, body.find("\"\r\n", name_start) - name_start);
}

// Winsock is started before any socket call. Port 0 lets the system choose a port, and getsockname
// reads that port back into address. A failed step throws with the Winsock error code.
LoopbackHttpServer::LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) throw std::runtime_error("WSAStartup failed");
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  int size = sizeof address;
  if (listener == INVALID_SOCKET || ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener, SOMAXCONN) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
    throw std::runtime_error(fmt::format("cannot listen on 127.0.0.1: {}", ::WSAGetLastError()));
  listener_ = listener;
  port_ = ntohs(address.sin_port);
  // The accept thread starts last, so listener_ and port_ are already set when it reads them.
  accept_thread_ = std::thread([this] { accept_loop(); });
}

// Under the lock, setting stopping_ and closing the listener make the blocked accept fail.
// Shutting each connection down ends its sends and receives.
LoopbackHttpServer::~LoopbackHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    ::closesocket(static_cast<SOCKET>(listener_));
    for (const std::uintptr_t socket : sockets_) ::shutdown(static_cast<SOCKET>(socket), SD_BOTH);
  }
  stop_requested_.notify_all();
  // The accept thread is joined first, so nothing adds to connection_threads_ while it is being
  // walked.
  accept_thread_.join();
  for (std::thread& thread : connection_threads_) thread.join();
  // Sockets are closed only after every thread that used them has ended.
  for (const std::uintptr_t socket : sockets_) ::closesocket(static_cast<SOCKET>(socket));
  ::WSACleanup();
}

// The path is appended unchanged, so it must begin with "/".
std::string LoopbackHttpServer::url(std::string_view path) const {
  return fmt::format("http://127.0.0.1:{}{}", port_, path);
}

std::vector<ReceivedRequest> LoopbackHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

int LoopbackHttpServer::peak_in_flight() const {
  std::lock_guard lock(mutex_);
  return peak_in_flight_;
}

// Returns the first stamp recorded for that name, or a default time_point if none was recorded.
std::chrono::steady_clock::time_point LoopbackHttpServer::reply_finished(std::string_view file_name) const {
  std::lock_guard lock(mutex_);
  for (const auto& [name, at] : finished_)
    if (name == file_name) return at;
  return {};
}

void LoopbackHttpServer::accept_loop() {
  t_serving = true;
  for (;;) {
    // The result of accept is checked under the lock. Either the destructor sees the socket in
    // sockets_ and shuts it down, or this loop sees stopping_ and closes the socket itself.
    const SOCKET socket = ::accept(static_cast<SOCKET>(listener_), nullptr, nullptr);
    std::lock_guard lock(mutex_);
    if (socket == INVALID_SOCKET || stopping_) {
      if (socket != INVALID_SOCKET) ::closesocket(socket);
      return;
    }
    sockets_.push_back(socket);
    connection_threads_.emplace_back([this, socket] { serve(socket); });
  }
}

// True when the delay ran out with no stop, false once stopping_ is set. With a zero delay the
// predicate is checked at once.
bool LoopbackHttpServer::wait_or_stop(std::chrono::milliseconds delay) {
  std::unique_lock lock(mutex_);
  return !stop_requested_.wait_for(lock, delay, [this] { return stopping_.load(); });
}

// Loops over the requests of one connection: read, record, call the handler outside the lock, act
// on the Reply, then read again on the same connection.
void LoopbackHttpServer::serve(std::uintptr_t raw_socket) {
  t_serving = true;
  const auto socket = static_cast<SOCKET>(raw_socket);
  std::string pending;
  for (;;) {
    ReceivedRequest request;
    if (!read_request(socket, pending, request, stopping_)) return;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
      // in_flight_ counts requests between recording and done, and peak_in_flight_ keeps the
      // highest value it reached.
      peak_in_flight_ = std::max(peak_in_flight_, ++in_flight_);
    }
    const Reply reply = handler_(request);
    // The reply's end is stamped before its last bytes go out: once sent,
    // the client may read them and act before this thread runs again.
    std::chrono::steady_clock::time_point last_bytes_out;
    // done runs on every exit after a request was counted, so in_flight_ drops back. Only replies
    // written completely are stamped in finished_.
    const auto done = [&](bool finished) {
      std::lock_guard lock(mutex_);
      --in_flight_;
      if (finished) finished_.emplace_back(request.uploaded_file_name(), last_bytes_out);
    };

    // The reply is held for up to an hour or until the server stops. The thread then returns
    // without sending anything.
    if (reply.never_answer) {
      wait_or_stop(std::chrono::hours(1));
      return done(false);
    }
    if (reply.drop_connection) {
      ::shutdown(socket, SD_BOTH);
      return done(false);
    }
    if (!wait_or_stop(reply.head_delay)) return done(false);

    // Content-Length counts every repeat. One 1 MiB chunk repeated 256 times gives 268435456.
    std::uint64_t length = 0;
    for (const std::string& chunk : reply.body_chunks) length += chunk.size();
    length *= reply.body_repeat;
    std::string head = fmt::format("HTTP/1.1 {} {}\r\nContent-Length: {}\r\n", reply.status, reply.reason, length);
    for (const auto& [name, value] : reply.headers) head += fmt::format("{}: {}\r\n", name, value);
    head += "\r\n";
    // Stamped before the head is sent, so a reply with no body carries the time its head started
    // going out.
    last_bytes_out = std::chrono::steady_clock::now();
    if (!send_all(socket, head)) return done(false);
    // With stall_body the head has gone out, so the client waits for a body that never comes.
    if (reply.stall_body) {
      wait_or_stop(std::chrono::hours(1));
      return done(false);
    }
    // The same chunk strings are sent on every round, so a larger body_repeat costs no memory.
    // chunk_delay comes before each chunk.
    for (std::size_t round = 0; round < reply.body_repeat; ++round) {
      for (const std::string& chunk : reply.body_chunks) {
        if (!wait_or_stop(reply.chunk_delay)) return done(false);
        last_bytes_out = std::chrono::steady_clock::now();
        if (!send_all(socket, chunk)) return done(false);
      }
    }
    // After a complete reply the loop reads the next request on the same connection.
    done(true);
  }
}

}  // namespace vantile::testing
