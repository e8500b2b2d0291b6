/*
 * Answers the health, diagnostics, panic and analytics entry points with fixed values. The
 * exceptions are the monitored answer, which reads the process state, and the thread-name answer,
 * which reads the calling thread. Callbacks go through deliver_callback and finish before the
 * entry point returns, which is why the lambdas can capture their arguments by reference.
 */
#include <pthread.h>

#include <string_view>

#include "bound/callback_thread.h"
#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "bound/process_state.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr uintptr_t kHeapInUse = 0x123456789ABC;
constexpr uint64_t kHeapRetrievalMicros = 42;
constexpr int32_t kHeapRetrievalError = -22;

// What install_panic_handler reports through the handler it was given, so the
// caller sees at once that the handler is reachable.
constexpr std::string_view kPanicMessage = "panic handler installed";
constexpr std::string_view kPanicLocation = "vantile_core/panic";
constexpr uintptr_t kPanicLine = 7;

const unsigned char* as_bytes(std::string_view text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Renders the three account ids, or NULL when no account is given, for the analytics journal line.
std::string render_account(const AccountInformation* account) {
  if (account == nullptr) return "NULL";
  return Fields()
      .add("user_id", render_integer(account->user_id))
      .add("paired_user_id", render_integer(account->paired_user_id))
      .add("team_id", render_integer(account->team_id))
      .str();
}

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void health_monitoring_ping_boundary_thread(void* ctx, const void* user_data,
                                            handle_ping_boundary_thread_response_fn cb) {
  CallLine("health_monitoring_ping_boundary_thread")
      .pointer(ctx)
      .pointer(user_data)
      .function(cb)
      .write();
  // Nothing is delivered unless there is both a live context and a callback.
  if (use_context(ctx) == nullptr || cb == nullptr) return;
  deliver_callback([&] { cb(user_data); });
}

bool is_monitored(void) { return process_state().monitored; }

const char* monitor_session_id(void) { return "monitor-session-0001"; }

void notify_monitor_clean_termination(void) {
  CallLine("notify_monitor_clean_termination").write();
  // is_monitored reads this same flag, so it reports false after this call.
  process_state().monitored = false;
}

uintptr_t heap_memory_usage(void) { return kHeapInUse; }

uintptr_t sqlite_memory_usage(void) { return 0xFEDCBA9876543210; }

void process_heap_usage(HeapStatisticsResult* result) {
  CallLine("process_heap_usage").out(result).write();
  if (result == nullptr) return fail(EINVAL);
  // The caller picks the case through the tag it set. Success and RetrievalFailed are filled with
  // fixed values, and any other tag is rewritten to NotImplemented.
  switch (result->tag) {
    case Success:
      result->success.size_in_use = kHeapInUse;
      result->success.time_to_retrieve_micros = kHeapRetrievalMicros;
      break;
    case RetrievalFailed:
      result->retrieval_failed = kHeapRetrievalError;
      break;
    default:
      result->tag = NotImplemented;
  }
}

const char* process_architecture(void) { return "x64"; }

const char* system_architecture(void) { return "AMD64"; }

const char* current_thread_name(void) {
  // Per thread, so that a name handed out stays put while other threads ask.
  thread_local char name[64];
  // On failure the name is left empty rather than stale. A callback that deliver_callback runs on
  // its own thread sees kCallbackThreadName here.
  if (pthread_getname_np(pthread_self(), name, sizeof name) != 0) name[0] = '\0';
  return name;
}

void install_panic_handler(panic_callback_fn handler) {
  CallLine("install_panic_handler").function(handler).write();
  if (handler == nullptr) return;
  // The handler is called exactly once, at install time, with the fixed message, location and
  // kPanicLine.
  deliver_callback([&] {
    handler(as_bytes(kPanicMessage), kPanicMessage.size(), as_bytes(kPanicLocation),
            kPanicLocation.size(), kPanicLine);
  });
}

void request_autorestart_enable(void) { CallLine("request_autorestart_enable").write(); }

void request_autorestart_disable(void) { CallLine("request_autorestart_disable").write(); }

void analytics_client_log_event(const void* ctx, const char* name, const unsigned char* payload,
                                uintptr_t payload_len, AccountInformation* account,
                                const char* source) {
  CallLine("analytics_client_log_event")
      .pointer(ctx)
      .text(name)
      .bytes(payload, payload_len)
      .item(render_account(account))
      .text(source)
      .write();
  // The event is only journaled; the context is checked just for the errno that check leaves.
  check_context(ctx);
}
