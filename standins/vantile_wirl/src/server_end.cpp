/*
 * Receives unary calls for the server end and parks them until serve starts a handler thread,
 * which then runs each one through the registered handler. in_flight_ holds each accepted call
 * until it is answered, dropped or cancelled. close cancels whatever is left, joins the thread and
 * only then releases the handler.
 */
#include "server_end.h"

#include "buffer.h"
#include "client_end.h"

namespace vantile_wirl {
namespace {

constexpr int kHandlerThreads = 1;
constexpr int64_t kUnimplemented = 12;
// Sent with domain "wirl" and kUnimplemented as the answer when no unary handler is registered.
constexpr char kNoHandler[] = "no unary handler is registered";

}  // namespace

void ServerEnd::accept(const std::shared_ptr<Call>& call) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) {
      in_flight_.insert(call);
      if (serving_) {
        post_dispatch(call);
      } else {
        waiting_.push_back(call);
      }
      return;
    }
  }
  // A closed server cancels the call at once, outside its lock.
  call->client->finish(call, Cancel{});
}

void ServerEnd::post_dispatch(const std::shared_ptr<Call>& call) {
  threads_->post([self = shared_from_this(), call] { self->dispatch(call); });
}

void ServerEnd::dispatch(const std::shared_ptr<Call>& call) {
  std::shared_ptr<Binding> handler;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;  // close() already cancelled it
    if (call->terminal_queued) {  // abandoned by the client before it got here
      in_flight_.erase(call);
      return;
    }
    handler = handler_;
  }
  // Marks the call taken, so a caller lingering in wait_for_quick_answer keeps waiting for the
  // answer instead of returning.
  call->taken.store(true, std::memory_order_release);
  if (!handler) {
    // Without a handler, the call leaves in_flight_ before the error goes out, just as answer()
    // removes a handled call.
    answered(call);
    call->client->finish(call, ErrorCopy("wirl", 4, kUnimplemented, kNoHandler,
                                         sizeof kNoHandler - 1));
    return;
  }
  // The handle holds the call and a weak reference to this end; the handler gives it back through
  // one of the unary-handle functions.
  auto* unary_handle = new WirlUnaryHandle{call, weak_from_this()};
  const WirlBuffer path = buffer_of(call->path);
  const WirlBuffer request = buffer_of(call->request);
  handler->unary()(handler->context(), &path, &request, unary_handle);
  // `handler` goes here, with no lock held: it may be the binding's last owner.
}

void ServerEnd::set_handler(std::shared_ptr<Binding> binding) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) handler_.swap(binding);
  }
}

void ServerEnd::serve() {
  std::lock_guard lock(mutex_);
  if (serving_ || closed_) return;
  serving_ = true;
  // The handler thread starts only here, so calls accepted earlier wait in waiting_.
  threads_ = Dispatcher::start("wirl-server", kHandlerThreads);
  for (const auto& call : waiting_) post_dispatch(call);
  waiting_.clear();
}

void ServerEnd::answered(const std::shared_ptr<Call>& call) {
  std::lock_guard lock(mutex_);
  in_flight_.erase(call);
}

void ServerEnd::close() {
  std::unordered_set<std::shared_ptr<Call>> unanswered;
  std::shared_ptr<Binding> handler;
  std::shared_ptr<Dispatcher> threads;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    unanswered.swap(in_flight_);
    waiting_.clear();
    handler.swap(handler_);
    threads = threads_;
  }
  // Cancels go out with no server lock held.
  for (const auto& call : unanswered) call->client->finish(call, Cancel{});
  // Handler calls in progress finish first; only then is the binding let go.
  if (threads) threads->stop_and_join();
  handler.reset();
}

}  // namespace vantile_wirl
