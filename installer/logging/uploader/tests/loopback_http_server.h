#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for upload tests: it listens on a
// port the system picks, answers each request as the test's handler says
// (including answering late, slowly or never) and records what it received.
// Each connection is served on its own thread; keep-alive is honoured.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace vantile::testing {

struct ReceivedRequest {
  std::string method;
  std::string target;
  std::vector<std::pair<std::string, std::string>> headers;  // in the order sent
  std::string body;

  // The value of the first header with that name (any case), or none.
  const std::string* header(std::string_view name) const;
  // The filename="..." of a multipart file field, or "".
  std::string uploaded_file_name() const;
};

struct Reply {
  int status = 200;
  std::string reason = "OK";
  std::vector<std::pair<std::string, std::string>> headers;
  std::vector<std::string> body_chunks;  // sent one after the other; Content-Length is their sum
  // The chunks are sent this many times over (Content-Length counts them
  // all), so a huge body costs the server no memory.
  std::size_t body_repeat = 1;
  std::chrono::milliseconds head_delay{0};   // before the status line
  std::chrono::milliseconds chunk_delay{0};  // before each body chunk
  bool never_answer = false;                 // hold the connection open, say nothing
  bool drop_connection = false;              // close without a word
  bool stall_body = false;                   // send the head, then hold the connection without a body
};

// True on the threads of any LoopbackHttpServer, so a test that counts or
// fails the allocations of the code under test can leave the server's out.
bool on_loopback_server_thread() noexcept;

class LoopbackHttpServer {
 public:
  using Handler = std::function<Reply(const ReceivedRequest&)>;

  explicit LoopbackHttpServer(Handler handler);
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;
  // Stops listening, ends every connection (also those never answered) and
  // joins all threads.
  ~LoopbackHttpServer();

  std::uint16_t port() const noexcept { return port_; }
  std::string url(std::string_view path = "/installer/log") const;

  std::vector<ReceivedRequest> requests() const;
  // The most requests that were being answered at the same moment.
  int peak_in_flight() const;
  // When the last bytes of the reply to the request for this uploaded file
  // name started going out (steady clock), so no client can have read the
  // whole reply before it; the clock's epoch if the reply was not completely
  // written.
  std::chrono::steady_clock::time_point reply_finished(std::string_view file_name) const;

 private:
  void accept_loop();
  void serve(std::uintptr_t socket);
  bool wait_or_stop(std::chrono::milliseconds delay);

  Handler handler_;
  std::uintptr_t listener_;
  std::uint16_t port_ = 0;
  std::thread accept_thread_;

  mutable std::mutex mutex_;
  std::condition_variable stop_requested_;
  std::atomic<bool> stopping_ = false;
  std::vector<std::uintptr_t> sockets_;
  std::vector<std::thread> connection_threads_;
  std::vector<ReceivedRequest> requests_;
  std::vector<std::pair<std::string, std::chrono::steady_clock::time_point>> finished_;
  int in_flight_ = 0;
  int peak_in_flight_ = 0;
};

}  // namespace vantile::testing
