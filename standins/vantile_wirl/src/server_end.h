#pragma once

// The server end of a channel: takes the client's unary calls, holds them
// until serve(), then hands each to the registered handler on its handler
// thread. A call stays "in flight" until its unary handle is answered; a
// closing server cancels every call still in flight.

#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "binding.h"
#include "call.h"
#include "dispatcher.h"

namespace vantile_wirl {

class ServerEnd : public std::enable_shared_from_this<ServerEnd> {
 public:
  static std::shared_ptr<ServerEnd> create() { return std::shared_ptr<ServerEnd>(new ServerEnd()); }

  // Takes a unary call from the client. No library lock held.
  void accept(const std::shared_ptr<Call>& call);
  void set_handler(std::shared_ptr<Binding> binding);
  void serve();
  // Forgets an answered call.
  void answered(const std::shared_ptr<Call>& call);
  void close();

 private:
  ServerEnd() = default;
  void dispatch(const std::shared_ptr<Call>& call);
  void post_dispatch(const std::shared_ptr<Call>& call);

  std::mutex mutex_;
  bool serving_ = false;
  bool closed_ = false;
  std::shared_ptr<Binding> handler_;
  std::vector<std::shared_ptr<Call>> waiting_;  // arrived before serve()
  std::unordered_set<std::shared_ptr<Call>> in_flight_;
  std::shared_ptr<Dispatcher> threads_;
};

}  // namespace vantile_wirl
