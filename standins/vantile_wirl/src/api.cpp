// The library's 15 functions over the channel, client and server ends.

#include "vantile_wirl.h"

#include "buffer.h"
#include "channel.h"
#include "client_end.h"
#include "counters.h"
#include "quick_answer.h"
#include "server_end.h"
#include "stream_registry.h"

using vantile_wirl::Call;
using vantile_wirl::counters;

namespace {

// The address of this one object identifies the "dfc" transport; wirl_client_new and
// wirl_server_new compare the pointer, never the name.
const WirlTransportType kDfcTransport{"dfc"};

// Unary calls go to the channel's server; streams wait for a test to serve
// them (vantile_wirl_test_hooks.h).
void route(const std::shared_ptr<Call>& call) {
  // Stream calls go to the stream registry instead of a server, so they are never queued on the
  // channel.
  if (call->kind == Call::Kind::stream) {
    vantile_wirl::StreamRegistry::instance().add_stream(call);
    return;
  }
  DfcWirlChannel* channel = call->client->channel();
  std::shared_ptr<vantile_wirl::ServerEnd> server;
  {
    // wirl_server_new sets has_server and takes the queue under this same lock, so a unary call is
    // either queued before that swap or sees the server.
    std::lock_guard lock(channel->mutex);
    if (!channel->has_server) {
      channel->waiting_for_server.push_back(call);
      return;
    }
    // A weak reference: once the server end is freed, lock() yields null and the call takes the
    // cancel branch below. accept runs after the channel lock is dropped.
    server = channel->server.lock();
  }
  if (server) {
    server->accept(call);
  } else {  // the server was freed
    // Finishing through the client end still gives the client a terminal callback for the call.
    call->client->finish(call, vantile_wirl::Cancel{});
  }
}

// Both request functions share this body; Callbacks selects which callback record of the call is
// filled. A null client sets the handle to null and makes no call.
template <class Callbacks>
void request(WirlClient* client, Call::Kind kind, const WirlBuffer* path,
             const WirlBuffer* request, const Callbacks* callbacks,
             WirlRequestHandle** request_handle) {
  if (client == nullptr) {
    *request_handle = nullptr;
    return;
  }
  auto call = std::make_shared<Call>(kind, *path, *request, client->end);
  if constexpr (std::is_same_v<Callbacks, WirlUnaryCallbacks>) {
    call->unary = *callbacks;
  } else {
    call->stream = *callbacks;
  }
  // The call is tracked before it is routed, so closing the client end later finds and cancels it
  // even if no server ever answers.
  client->end->track(call);
  *request_handle = new WirlRequestHandle{call};
  route(call);
  // Only unary calls linger for a quick answer; a stream request returns once it is registered.
  if (kind == Call::Kind::unary) vantile_wirl::wait_for_quick_answer(*call);
}

// The three unary-handle functions share this ending. The server drops the call from its in-flight
// set only if it is still alive. finish ignores the outcome when a terminal is already queued, for
// example after the server's close cancelled the call.
void answer(WirlUnaryHandle* unary_handle, vantile_wirl::Outcome outcome) {
  auto call = std::move(unary_handle->call);
  if (auto server = unary_handle->server.lock()) server->answered(call);
  delete unary_handle;
  call->client->finish(call, std::move(outcome));
}

}  // namespace

namespace vantile_wirl {

// The end whose increment brings ends_freed to 2 deletes the channel, outside the lock because the
// mutex lives in the channel.
void release_channel_end(DfcWirlChannel* channel) {
  bool last;
  {
    std::lock_guard lock(channel->mutex);
    last = ++channel->ends_freed == 2;
  }
  if (last) delete channel;
}

}  // namespace vantile_wirl

extern "C" {

DfcWirlChannel* dfc_wirl_channel_new(void) { return new DfcWirlChannel(); }

const WirlTransportType* wirl_transport_type_dfc(void) { return &kDfcTransport; }

WirlClient* wirl_client_new(const WirlTransportType* type, void* channel, uint64_t flags) {
  // Anything but the dfc transport, a non-null channel and zero flags yields null.
  if (type != &kDfcTransport || channel == nullptr || flags != 0) return nullptr;
  auto* dfc = static_cast<DfcWirlChannel*>(channel);
  {
    std::lock_guard lock(dfc->mutex);
    // A channel takes one client; a second wirl_client_new on it returns null.
    if (dfc->has_client) return nullptr;
    dfc->has_client = true;
  }
  counters().clients.fetch_add(1);
  return new WirlClient{vantile_wirl::ClientEnd::create(dfc)};
}

WirlServer* wirl_server_new(const WirlTransportType* type, void* channel, uint64_t flags) {
  if (type != &kDfcTransport || channel == nullptr || flags != 0) return nullptr;
  auto* dfc = static_cast<DfcWirlChannel*>(channel);
  auto server = vantile_wirl::ServerEnd::create();
  std::vector<std::shared_ptr<Call>> waiting;
  {
    std::lock_guard lock(dfc->mutex);
    if (dfc->has_server) return nullptr;
    dfc->has_server = true;
    dfc->server = server;
    // Calls queued before the server existed leave under the lock and are accepted after it;
    // accept parks them until wirl_server_serve starts the handler thread.
    waiting.swap(dfc->waiting_for_server);
  }
  for (const auto& call : waiting) server->accept(call);
  counters().servers.fetch_add(1);
  return new WirlServer{server, dfc};
}

void wirl_client_free(WirlClient* client) {
  if (client == nullptr) return;
  // Open calls are cancelled before this end of the channel is released.
  client->end->close();
  vantile_wirl::release_channel_end(client->end->channel());
  delete client;
  counters().clients.fetch_sub(1);
}

void wirl_server_free(WirlServer* server) {
  if (server == nullptr) return;
  server->end->close();
  vantile_wirl::release_channel_end(server->channel);
  delete server;
  counters().servers.fetch_sub(1);
}

void wirl_client_request_unary(WirlClient* client, const WirlBuffer* path,
                               const WirlBuffer* request, const WirlUnaryCallbacks* callbacks,
                               WirlRequestHandle** request_handle) {
  ::request(client, Call::Kind::unary, path, request, callbacks, request_handle);
}

void wirl_client_request_server_stream(WirlClient* client, const WirlBuffer* path,
                                       const WirlBuffer* request,
                                       const WirlStreamCallbacks* callbacks,
                                       WirlRequestHandle** request_handle) {
  ::request(client, Call::Kind::stream, path, request, callbacks, request_handle);
}

void wirl_client_request_handle_abandon(WirlRequestHandle* request_handle) {
  if (request_handle == nullptr) return;
  // The handle is freed first; the local reference keeps the call alive while finish queues the
  // cancel, and abandoned stops stream items still queued.
  auto call = std::move(request_handle->call);
  delete request_handle;
  call->abandoned = true;
  call->client->finish(call, vantile_wirl::Cancel{});
}

void wirl_client_register_invalidation_handler(WirlClient* client,
                                               const WirlHandlerBinding* binding) {
  if (client == nullptr || binding == nullptr) return;
  // The record is copied into a shared Binding, whose release runs when its last owner lets go.
  client->end->set_invalidation_binding(std::make_shared<vantile_wirl::Binding>(*binding));
}

void wirl_server_register_unary_handler(WirlServer* server, const WirlHandlerBinding* binding) {
  if (server == nullptr || binding == nullptr) return;
  server->end->set_handler(std::make_shared<vantile_wirl::Binding>(*binding));
}

void wirl_server_serve(WirlServer* server) {
  if (server != nullptr) server->end->serve();
}

void wirl_server_unary_handle_success(WirlUnaryHandle* unary_handle, const WirlBuffer* result) {
  if (unary_handle == nullptr) return;
  // A null result answers with no bytes.
  answer(unary_handle,
         vantile_wirl::Answer{result ? vantile_wirl::bytes_of(*result) : std::string()});
}

void wirl_server_unary_handle_fail(WirlUnaryHandle* unary_handle, const WirlErrorInfo* error) {
  if (unary_handle == nullptr) return;
  // A null error answers with an empty ErrorCopy: empty texts and code zero.
  answer(unary_handle, error ? vantile_wirl::ErrorCopy(*error) : vantile_wirl::ErrorCopy());
}

void wirl_server_unary_handle_abandon(WirlUnaryHandle* unary_handle) {
  if (unary_handle == nullptr) return;
  answer(unary_handle, vantile_wirl::Cancel{});
}

}  // extern "C"
