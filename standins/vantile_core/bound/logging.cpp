/*
 * Implements the connection and logging calls of a context: each call is written to the call
 * journal with its arguments rendered field by field, and log records only update counters held in
 * the context under its mutex. Statistics are handed out as a two-entry array entered under a kind
 * that carries its length, so vntlog_free_stats must give back the same count. The connection
 * calls do nothing beyond journaling and checking the context.
 */
#include <cstring>

#include "bound/context.h"
#include "bound/drain_gate.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr char kStatsKind[] = "stats";
constexpr uintptr_t kStatEntries = 2;

std::string render_record(const Record& record) {
  return Fields()
      .add("threadname", render_text(record.threadname))
      .add("file", render_text(record.file))
      .add("line", render_integer(record.line))
      .add("level", render_integer(record.level))
      .add("msg", render_text(record.msg))
      .add("num_kvs", render_integer(record.num_kvs))
      .add("keys", render_texts(record.num_kvs, record.keys))
      .add("values", render_texts(record.num_kvs, record.values))
      .str();
}

void count_record(Context& context, const Record& record, bool dropped) {
  std::lock_guard lock(context.mutex);
  if (dropped) {
    ++context.records_dropped;
    return;
  }
  ++context.records_logged;
  // Bytes count only the message text, without its NUL; keys and values add nothing.
  context.bytes_logged += record.msg == nullptr ? 0 : std::strlen(record.msg);
}

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void vntconn_reconfigure(const void* ctx, const unsigned char* config, uintptr_t config_len) {
  CallLine("vntconn_reconfigure").pointer(ctx).bytes(config, config_len).write();
  check_context(ctx);
}

void vntconn_reconnect(const void* ctx) {
  CallLine("vntconn_reconnect").pointer(ctx).write();
  check_context(ctx);
}

void vntconn_set_advisory_is_connected(const void* ctx, bool connected) {
  CallLine("vntconn_set_advisory_is_connected").pointer(ctx).boolean(connected).write();
  check_context(ctx);
}

void vntlog_log(const void* ctx, Record record) {
  CallLine("vntlog_log").pointer(ctx).item(render_record(record)).write();
  if (Context* context = use_context(ctx)) count_record(*context, record, false);
}

void vntlog_log_with_options(const void* ctx, Record record, LogOptions options) {
  CallLine("vntlog_log_with_options")
      .pointer(ctx)
      .item(render_record(record))
      .item(Fields().add("drop_if_cleaned_up", render_boolean(options.drop_if_cleaned_up)).str())
      .write();
  Context* context = use_context(ctx);
  if (context == nullptr) return;
  // cleaned_up is read under the lock, and a record is dropped only when the context is cleaned up
  // and the caller asked for that.
  bool cleaned_up = false;
  {
    std::lock_guard lock(context->mutex);
    cleaned_up = context->cleaned_up;
  }
  count_record(*context, record, cleaned_up && options.drop_if_cleaned_up);
}

void vntlog_add_redacted_value(const char* key, const char* value) {
  CallLine("vntlog_add_redacted_value").text(key).text(value).write();
}

void vntlog_drain(const void* ctx) {
  CallLine("vntlog_drain").pointer(ctx).write();
  check_context(ctx);
  // Draining passes the process-wide drain gate once the context has been checked.
  pass_drain_gate();
}

void vntlog_get_stats(const void* ctx, Stat** stats, uintptr_t* count) {
  CallLine("vntlog_get_stats").pointer(ctx).out(stats).out(count).write();
  // Null out-pointers set EINVAL and write nothing.
  if (stats == nullptr || count == nullptr) return fail(EINVAL);
  *stats = nullptr;
  *count = 0;
  Context* context = use_context(ctx);
  if (context == nullptr) return;
  Stat* entries = new Stat[kStatEntries]{};
  {
    std::lock_guard lock(context->mutex);
    // Entry 0 carries the logged and dropped counts; entry 1 carries the backup buffer size.
    entries[0].log_ts = context->records_logged;
    entries[0].written_bytes = context->bytes_logged;
    entries[0].records_dropped = context->records_dropped;
    entries[1].log_ts = -1;
    entries[1].written_bytes = static_cast<int64_t>(context->backup_buffer_size);
  }
  entries[1].using_backup_buffer = static_cast<int8_t>(0xFF);
  entries[1].backups_found = 3;
  entries[1].backups_recovered = 2;
  *stats = hand_out(sized_kind(kStatsKind, kStatEntries, "entries"), entries);
  *count = kStatEntries;
}

void vntlog_free_stats(Stat* stats, uintptr_t count) {
  CallLine("vntlog_free_stats").pointer(stats).integer(count).write();
  // A count other than 2 names a different kind, so the ledger records a fault and the array is
  // not deleted.
  if (stats != nullptr &&
      vantile_core::ledger::take_back(sized_kind(kStatsKind, count, "entries"), stats,
                                      "vntlog_free_stats")) {
    delete[] stats;
  }
}
