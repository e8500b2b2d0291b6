#include "client_end.h"

#include "buffer.h"
#include "stream_registry.h"

namespace vantile_wirl {

std::shared_ptr<ClientEnd> ClientEnd::create(DfcWirlChannel* channel) {
  std::shared_ptr<ClientEnd> end(new ClientEnd(channel));
  StreamRegistry::instance().add_client(end);
  return end;
}

ClientEnd::ClientEnd(DfcWirlChannel* channel)
    : channel_(channel), thread_(Dispatcher::start("wirl-client", 1)) {}

void ClientEnd::track(const std::shared_ptr<Call>& call) {
  std::lock_guard lock(mutex_);
  open_calls_.insert(call);
}

bool ClientEnd::finish(const std::shared_ptr<Call>& call, Outcome outcome) {
  // A unary answer given on a library thread is delivered right there: it
  // is the call's only callback, so there is no order to keep, and it saves
  // waking the client's thread.
  bool deliver_here = call->kind == Call::Kind::unary && Dispatcher::on_library_thread();
  {
    std::lock_guard lock(mutex_);
    if (call->terminal_queued) return false;
    call->terminal_queued = true;
    // Closing queues a cancel for every open call under this lock, so no
    // terminal is ever queued on a stopped thread.
    if (!deliver_here) {
      thread_->post([self = shared_from_this(), call, outcome = std::move(outcome)] {
        self->deliver_terminal(call, outcome);
      });
      return true;
    }
  }
  deliver_terminal(call, outcome);
  return true;
}

bool ClientEnd::send_items(const std::shared_ptr<Call>& call, std::string item,
                           uint64_t count) {
  std::lock_guard lock(mutex_);
  if (call->terminal_queued) return false;
  thread_->post([self = shared_from_this(), call, item = std::move(item), count] {
    self->deliver_items(call, item, count);
  });
  return true;
}

void ClientEnd::deliver_items(const std::shared_ptr<Call>& call, const std::string& item,
                              uint64_t count) {
  const WirlBuffer buffer = buffer_of(item);
  for (uint64_t i = 0; i < count; ++i) {
    if (call->terminal_delivered || call->abandoned) return;
    call->stream.on_item(call->stream.context, &buffer);
  }
}

void ClientEnd::deliver_terminal(const std::shared_ptr<Call>& call, const Outcome& outcome) {
  call->terminal_delivered = true;
  if (call->kind == Call::Kind::unary) {
    const auto& cb = call->unary;
    if (const auto* answer = std::get_if<Answer>(&outcome)) {
      const WirlBuffer buffer = buffer_of(answer->bytes);
      cb.on_done(cb.context, &buffer);
    } else if (const auto* error = std::get_if<ErrorCopy>(&outcome)) {
      WirlErrorInfo info = error->view();
      cb.on_error(cb.context, &info);
    } else {
      cb.on_cancel(cb.context);
    }
  } else {
    const auto& cb = call->stream;
    if (const auto* error = std::get_if<ErrorCopy>(&outcome)) {
      WirlErrorInfo info = error->view();
      cb.on_error(cb.context, &info);
    } else if (std::holds_alternative<StreamEnd>(outcome)) {
      cb.on_done(cb.context);
    } else {
      cb.on_cancel(cb.context);
    }
    StreamRegistry::instance().stream_closed(call->id);
  }
  call->ended.store(true, std::memory_order_release);
  std::lock_guard lock(mutex_);
  open_calls_.erase(call);
}

void ClientEnd::set_invalidation_binding(std::shared_ptr<Binding> binding) {
  {
    std::lock_guard lock(mutex_);
    if (!closed_) invalidation_.swap(binding);
  }
  // The replaced binding is released here, outside the lock, unless a queued
  // invalidation still holds it.
}

bool ClientEnd::invalidate() {
  std::lock_guard lock(mutex_);
  if (closed_ || !invalidation_) return false;
  thread_->post([binding = invalidation_] { binding->invalidation()(binding->context()); });
  return true;
}

void ClientEnd::close() {
  std::lock_guard lock(mutex_);
  if (closed_) return;
  closed_ = true;
  for (const auto& call : open_calls_) {
    if (call->terminal_queued) continue;
    call->terminal_queued = true;
    thread_->post([self = shared_from_this(), call] { self->deliver_terminal(call, Cancel{}); });
  }
  // Released by the client's thread after everything queued before it.
  thread_->post([binding = std::move(invalidation_)] {});
  thread_->stop();
}

}  // namespace vantile_wirl
