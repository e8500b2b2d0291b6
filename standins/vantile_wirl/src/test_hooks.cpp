// The test hooks of vantile_wirl_test_hooks.h.

#include "vantile_wirl_test_hooks.h"

#include <chrono>

#include "buffer.h"
#include "client_end.h"
#include "counters.h"
#include "quick_answer.h"
#include "stream_registry.h"

using vantile_wirl::StreamRegistry;

namespace {

// Negative timeouts become zero, so a wait given -5 checks its condition once and returns.
std::chrono::milliseconds millis(int32_t ms) { return std::chrono::milliseconds(ms < 0 ? 0 : ms); }

// Shared by the error, done and cancel hooks. Returns -1 when the stream is no longer open or
// finish refuses; a second end on a stream already ended returns -1.
int32_t end_stream(uint64_t stream, vantile_wirl::Outcome outcome) {
  auto call = StreamRegistry::instance().find_stream(stream);
  if (!call) return -1;
  return call->client->finish(call, std::move(outcome)) ? 0 : -1;
}

}  // namespace

extern "C" {

// A null path yields 0, the same value as a timeout.
uint64_t wirl_test_take_stream(const char* path, int32_t timeout_ms) {
  if (path == nullptr) return 0;
  return StreamRegistry::instance().take_stream(path, millis(timeout_ms));
}

int32_t wirl_test_stream_items(uint64_t stream, const uint8_t* data, uint64_t len,
                               uint64_t count) {
  auto call = StreamRegistry::instance().find_stream(stream);
  if (!call) return -1;
  // The caller's bytes are copied into a string, so the buffer may be reused once this returns;
  // the one item is sent `count` times.
  std::string item = vantile_wirl::bytes_of(WirlBuffer{data, len});
  return call->client->send_items(call, std::move(item), count) ? 0 : -1;
}

int32_t wirl_test_stream_error(uint64_t stream, const char* domain, int64_t domain_len,
                               int64_t code, const char* desc, int64_t desc_len) {
  // The lengths are passed on unchanged; the receiving side decides what a negative length means.
  return end_stream(stream, vantile_wirl::ErrorCopy(domain, domain_len, code, desc, desc_len));
}

int32_t wirl_test_stream_done(uint64_t stream) {
  return end_stream(stream, vantile_wirl::StreamEnd{});
}

int32_t wirl_test_stream_cancel(uint64_t stream) {
  return end_stream(stream, vantile_wirl::Cancel{});
}

// Returns 0 once the stream's terminal callback has run and the registry dropped it, -1 on
// timeout.
int32_t wirl_test_wait_stream_closed(uint64_t stream, int32_t timeout_ms) {
  return StreamRegistry::instance().wait_closed(stream, millis(timeout_ms)) ? 0 : -1;
}

// Iterates over a snapshot, so invalidate() runs without the registry mutex held; returns how many
// clients reported true.
int32_t wirl_test_invalidate_clients(void) {
  int32_t asked = 0;
  for (const auto& client : StreamRegistry::instance().live_clients()) {
    if (client->invalidate()) ++asked;
  }
  return asked;
}

void wirl_test_set_quick_answer_wait(int32_t microseconds) {
  // No clamping here: the value goes through as given, negative included.
  vantile_wirl::set_quick_answer_wait(std::chrono::microseconds(microseconds));
}

// A null pointer is ignored.
void wirl_test_counts(WirlTestCounts* counts) {
  if (counts == nullptr) return;
  // Each counter is loaded separately, so the five values need not come from a single instant.
  auto& live = vantile_wirl::counters();
  *counts = WirlTestCounts{live.clients.load(), live.servers.load(), live.calls.load(),
                           live.bindings.load(), live.threads.load()};
}

}  // extern "C"
