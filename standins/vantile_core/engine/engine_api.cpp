// The ten engine functions of the library's interface.

#include <chrono>
#include <string>
#include <thread>
#include <string_view>

#include "engine/engine_handle.h"
#include "engine/event_logger.h"
#include "engine/handover.h"
#include "engine/library_buffer.h"
#include "engine/probe_counters.h"
#include "engine/sync_engine.h"
#include "ledger/ownership_ledger.h"
#include "vantile_core/engine.h"

using namespace vantile_core;
using vantile_core::engine::Engine;
using vantile_core::engine::live_engine;

namespace {

// A creation message starting with this prefix is refused, and the rest of it becomes the error
// text, e.g. "refuse:bad configuration" yields "bad configuration".
constexpr std::string_view kRefusePrefix = "refuse:";
constexpr std::string_view kSlowPrefix = "slow:";
// A message starting with "slow:" delays creation by this long; the engine is then built as usual.
constexpr auto kSlowCreation = std::chrono::milliseconds(300);

// Views the caller's bytes as characters without copying, so the view is only good while the
// caller's buffer is.
std::string_view bytes_of(const uint8_t* data, uint64_t length) {
  return {reinterpret_cast<const char*>(data), length};
}

}  // namespace

// Always succeeds; registering null leaves no logger, so later deliveries report false.
int32_t register_event_logger(VantileEventLogCallback callback) {
  engine::set_event_logger(callback);
  return VANTILE_CORE_ESUCCESS;
}

VantileSyncEngine* sync_engine_create(const uint8_t* buf, uint64_t length,
                                      const char** error_text, uint64_t* error_length,
                                      void* account, VantileReleaseFunction release,
                                      void* context, void* server) {
  // Recorded before any check, so a refused creation still updates what the hooks report.
  engine::last_create_context.store(context);
  engine::last_create_server.store(server);
  // From here the handover owns the account and the server: a refusal gives them back below, and
  // otherwise the engine's thread gives them back when it ends.
  engine::Handover handover(account, release, server);
  // Stays valid for the caller until the next failure on this thread.
  thread_local std::string t_error;
  // A null buffer with length zero reads as an empty message and creates an engine.
  std::string_view message = buf == nullptr ? std::string_view() : bytes_of(buf, length);
  // Null with a nonzero length is refused as well, with its own text; an empty view never starts
  // with the prefix.
  if ((buf == nullptr && length != 0) || message.starts_with(kRefusePrefix)) {
    // "refuse:" on its own gives empty error text, returned with length 0.
    t_error = buf == nullptr ? "no creation message" : message.substr(kRefusePrefix.size());
    // The account is released on a separate library thread, which is joined before the error
    // returns, so the release has run when the caller sees null.
    handover.give_back_on_own_thread();
    if (error_text != nullptr) *error_text = t_error.data();
    if (error_length != nullptr) *error_length = t_error.size();
    return nullptr;
  }
  if (message.starts_with(kSlowPrefix)) std::this_thread::sleep_for(kSlowCreation);
  // The handle is the Engine pointer reinterpreted; the engine's thread starts inside the
  // constructor.
  VantileSyncEngine* handle = engine::to_handle(new Engine(std::move(handover)));
  // Only once entered in the ledger does live_engine accept the handle, which lets every other
  // entry point refuse stale ones.
  ledger::enter(engine::kEngineHandle, handle);
  engine::last_engine.store(handle);
  return handle;
}

int32_t cffi_transport_send_event(VantileSyncEngine* handle, const uint8_t* data,
                                  uint64_t length) {
  // Counted before validation, so refused sends count too.
  engine::send_calls.fetch_add(1);
  Engine* engine = live_engine(handle);
  // Null data with zero length is allowed and sends an empty message, which Engine::send accepts
  // without queueing anything.
  if (engine == nullptr || (data == nullptr && length != 0)) return VANTILE_CORE_EBADARGUMENT;
  return engine->send(length == 0 ? std::string_view() : bytes_of(data, length));
}

int32_t cffi_transport_receive_event(VantileSyncEngine* handle, uint8_t** data, uint64_t* length,
                                     uint64_t* capacity) {
  Engine* engine = live_engine(handle);
  if (engine == nullptr || data == nullptr || length == nullptr || capacity == nullptr) {
    return VANTILE_CORE_EBADARGUMENT;
  }
  // Stays empty when nothing is queued; success is then returned with the out-values untouched.
  std::optional<engine::LibraryBuffer> event;
  int32_t status = engine->receive(event);
  if (status == VANTILE_CORE_ESUCCESS && event) {
    *data = event->data;
    *length = event->length;
    *capacity = event->capacity;
  } else if (status != VANTILE_CORE_ESUCCESS && engine::leave_data_on_failure.load()) {
    // Bytes that are not the caller's: a caller that reads them gets this
    // text, and one that gives them back leaves a fault in the ledger.
    static uint8_t left_behind[] = "left behind by a failed receive";
    *data = left_behind;
    *length = sizeof left_behind - 1;
    *capacity = sizeof left_behind;
  }
  return status;
}

// Length and capacity are not used: the ledger alone decides whether the pointer is a live event
// buffer.
void cffi_transport_destroy_event(uint8_t* data, uint64_t, uint64_t) {
  engine::take_back_buffer(engine::kEventBuffer, data, "cffi_transport_destroy_event");
}

uint64_t cffi_transport_receive_event_queue_len(VantileSyncEngine* handle) {
  Engine* engine = live_engine(handle);
  // A stale or null handle reports 0, the same as an empty queue.
  return engine == nullptr ? 0 : engine->queue_length();
}

void cffi_transport_stop(VantileSyncEngine* handle) {
  // Stopping only refuses further sends; already queued events can still be received.
  if (Engine* engine = live_engine(handle)) engine->stop();
}

void cffi_transport_destroy(VantileSyncEngine* handle) {
  // The ledger refuses a second destroy of the same handle, so only the first call reaches
  // Engine::destroy.
  if (handle == nullptr || !ledger::take_back(engine::kEngineHandle, handle, "cffi_transport_destroy")) return;
  Engine::destroy(reinterpret_cast<Engine*>(handle));
}

int32_t poll_fp_dfc(const uint8_t* buf, uint64_t length, uint8_t** resp_data,
                    uint64_t* resp_length, uint64_t* resp_capacity) {
  // An empty request is refused with the out-values left as the caller set them.
  if (buf == nullptr || length == 0 || resp_data == nullptr || resp_length == nullptr ||
      resp_capacity == nullptr) {
    return VANTILE_CORE_EBADARGUMENT;
  }
  // The response echoes the request after "dfc:": "ping" becomes "dfc:ping", 8 bytes in a 16-byte
  // buffer.
  std::string response = "dfc:";
  response += bytes_of(buf, length);
  engine::LibraryBuffer out = engine::hand_out(engine::kDfcResponse, response);
  *resp_data = out.data;
  *resp_length = out.length;
  *resp_capacity = out.capacity;
  return VANTILE_CORE_ESUCCESS;
}

void free_dfc_response(uint8_t* data, uint64_t, uint64_t) {
  // Counted before the ledger check, so null or stale pointers count too.
  engine::dfc_free_calls.fetch_add(1);
  engine::take_back_buffer(engine::kDfcResponse, data, "free_dfc_response");
}
