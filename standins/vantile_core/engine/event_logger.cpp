/*
 * Keeps the process-wide logger callback in an atomic and turns a LogBatch into the parallel
 * pointer and length arrays the callback takes. Each completed delivery is counted. deliver reads
 * the callback once, so a concurrent registration affects only later batches.
 */
#include "engine/event_logger.h"

#include <atomic>

namespace vantile_core::engine {
namespace {

std::atomic<VantileEventLogCallback> g_logger{nullptr};
std::atomic<std::uint64_t> g_calls{0};

}  // namespace

void set_event_logger(VantileEventLogCallback callback) { g_logger.store(callback); }

bool has_event_logger() { return g_logger.load() != nullptr; }

bool deliver(const LogBatch& batch) {
  VantileEventLogCallback logger = g_logger.load();
  // No logger means nothing is counted and the caller sees false.
  if (logger == nullptr) return false;
  std::vector<const std::uint8_t*> data;
  std::vector<std::uint64_t> lengths;
  for (const LoggedEvent& event : batch.events) {
    // The pointers point into the batch's own strings, which live as long as the batch, so they
    // stay valid for the whole callback.
    data.push_back(event.bytes ? reinterpret_cast<const std::uint8_t*>(event.bytes->data())
                               : nullptr);
    lengths.push_back(event.bytes ? event.bytes->size() : event.null_length);
  }
  logger(data.data(), lengths.data(), batch.objects.data(), batch.events.size());
  // Counted only after the callback returns, so a caller that waits for the count knows the
  // delivery finished.
  g_calls.fetch_add(1);
  return true;
}

std::uint64_t logger_calls() { return g_calls.load(); }

}  // namespace vantile_core::engine
