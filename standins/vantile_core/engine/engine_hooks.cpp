/*
 * Exports test hooks next to the interface. They push log batches or periodic chatter through a
 * live engine's own thread, and they read or switch the atomic probe counters. Both hooks that
 * take a handle return -1 for one the ledger does not know.
 */
#include "vantile_core/engine_hooks.h"

#include <chrono>
#include <string>

#include "engine/engine_handle.h"
#include "engine/event_logger.h"
#include "engine/probe_counters.h"
#include "engine/sync_engine.h"

using namespace vantile_core;
using vantile_core::engine::Engine;
using vantile_core::engine::live_engine;

int32_t vantile_core_test_emit_log_events(VantileSyncEngine* handle, const uint8_t* const* data,
                                          const uint64_t* lengths, void* const* objects,
                                          uint64_t count) {
  Engine* engine = live_engine(handle);
  if (engine == nullptr) return -1;
  engine::LogBatch batch;
  for (uint64_t i = 0; i < count; ++i) {
    // A null entry keeps its claimed length, so the logger receives a null pointer with a nonzero
    // length.
    if (data[i] == nullptr) {
      batch.events.push_back({std::nullopt, lengths[i]});
    } else {
      batch.events.push_back({std::string(reinterpret_cast<const char*>(data[i]), lengths[i])});
    }
    // objects[i] is passed on as it is, paired by index with the event.
    batch.objects.push_back(objects[i]);
  }
  // Blocks until the engine's thread has run the logger; -1 when no logger is registered or the
  // engine no longer takes work.
  return engine->emit_and_wait(std::move(batch)) ? 0 : -1;
}

int32_t vantile_core_test_start_chatter(VantileSyncEngine* handle, const uint8_t* data,
                                        uint64_t length, uint32_t interval_us) {
  Engine* engine = live_engine(handle);
  if (engine == nullptr) return -1;
  // Copied so the engine keeps its own text after this call returns.
  std::string event(reinterpret_cast<const char*>(data), length);
  // Replaces any earlier chatter event and interval.
  return engine->start_chatter(std::move(event), std::chrono::microseconds(interval_us)) ? 0 : -1;
}

uint64_t vantile_core_test_logger_calls(void) { return engine::logger_calls(); }
uint64_t vantile_core_test_engine_threads(void) { return engine::running_engine_threads.load(); }
uint64_t vantile_core_test_send_calls(void) { return engine::send_calls.load(); }
uint64_t vantile_core_test_dfc_free_calls(void) { return engine::dfc_free_calls.load(); }
void* vantile_core_test_last_create_context(void) { return engine::last_create_context.load(); }
void* vantile_core_test_last_create_server(void) { return engine::last_create_server.load(); }
// Any nonzero value turns it on.
void vantile_core_test_leave_data_on_failure(int32_t leave) {
  engine::leave_data_on_failure.store(leave != 0);
}
VantileSyncEngine* vantile_core_test_last_engine(void) {
  return static_cast<VantileSyncEngine*>(engine::last_engine.load());
}
