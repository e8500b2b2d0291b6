#pragma once

// The client end of a channel. A client's callbacks run on its one thread,
// in the order they were queued, except a unary answer given on a library
// thread, which is delivered on that thread at once. A request's terminal
// callback is queued at most once, and nothing of that request is delivered
// after it.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_set>

#include "binding.h"
#include "call.h"
#include "dispatcher.h"

struct DfcWirlChannel;

namespace vantile_wirl {

class ClientEnd : public std::enable_shared_from_this<ClientEnd> {
 public:
  static std::shared_ptr<ClientEnd> create(DfcWirlChannel* channel);

  DfcWirlChannel* channel() const { return channel_; }

  // Records a new request of this client as waiting for its terminal callback.
  void track(const std::shared_ptr<Call>& call);

  // Queues (or delivers, see above) the request's terminal callback; false
  // when one is already queued. Any thread, no library lock held.
  bool finish(const std::shared_ptr<Call>& call, Outcome outcome);

  // Queues `count` stream items; false when the stream's end is queued.
  bool send_items(const std::shared_ptr<Call>& call, std::string item, uint64_t count);

  void set_invalidation_binding(std::shared_ptr<Binding> binding);
  // Queues one call of the invalidation binding; false when there is none.
  bool invalidate();

  // Cancels every open request, releases the invalidation binding on the
  // client's thread and lets the thread end once it has delivered all that.
  void close();

 private:
  explicit ClientEnd(DfcWirlChannel* channel);
  void deliver_items(const std::shared_ptr<Call>& call, const std::string& item,
                     uint64_t count);
  void deliver_terminal(const std::shared_ptr<Call>& call, const Outcome& outcome);

  DfcWirlChannel* const channel_;
  std::shared_ptr<Dispatcher> thread_;

  std::mutex mutex_;
  bool closed_ = false;
  std::unordered_set<std::shared_ptr<Call>> open_calls_;
  std::shared_ptr<Binding> invalidation_;
};

}  // namespace vantile_wirl
