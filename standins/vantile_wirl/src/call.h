#pragma once

// One request from a client: a unary call or a server stream. Shared by the
// client's request handle, the server's unary handle, the open-stream list
// and the queued deliveries; it is freed when the last of them lets go.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>

#include "error_copy.h"
#include "vantile_wirl.h"

namespace vantile_wirl {

class ClientEnd;
class ServerEnd;

// How a request ends.
struct Answer {  // a unary result
  std::string bytes;
};
struct StreamEnd {};  // a stream's done
struct Cancel {};
using Outcome = std::variant<Answer, ErrorCopy, StreamEnd, Cancel>;

struct Call {
  enum class Kind { unary, stream };

  Call(Kind kind, const WirlBuffer& path, const WirlBuffer& request,
       std::shared_ptr<ClientEnd> client);
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;
  ~Call();

  const Kind kind;
  const uint64_t id;
  const std::string path;
  const std::string request;
  const std::shared_ptr<ClientEnd> client;
  WirlUnaryCallbacks unary{};
  WirlStreamCallbacks stream{};

  // Set when the request handle is given back; stops stream items early.
  std::atomic<bool> abandoned{false};
  // Set, under the client's lock, once the terminal callback is queued.
  std::atomic<bool> terminal_queued{false};
  // Touched by the thread delivering the terminal callback only.
  bool terminal_delivered = false;
  // Set when a handler thread starts on the call, and once the terminal
  // callback has returned.
  std::atomic<bool> taken{false};
  std::atomic<bool> ended{false};
};

}  // namespace vantile_wirl

// The handles the library hands out: each owns one reference to its call and
// is freed by the one function that gives it back.
struct WirlRequestHandle {
  std::shared_ptr<vantile_wirl::Call> call;
};
struct WirlUnaryHandle {
  std::shared_ptr<vantile_wirl::Call> call;
  std::weak_ptr<vantile_wirl::ServerEnd> server;
};
