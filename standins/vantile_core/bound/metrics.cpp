/*
 * Implements metric reporters and the four metric kinds (counter, set, stats and timer) as ledger
 * handles. Reporters carry no state; they only vouch for the metrics and child reporters created
 * from them. Every metric is one Metric object entered under its kind's name, and each update
 * first checks that the handle is live under that kind, then counts the call and applies the
 * change while holding the metric's mutex. Two test hooks find a handle under any of the kinds and
 * report its call count or its current value.
 */
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "vantile_core/bound_hooks.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr char kReporterKind[] = "metrics reporter";
constexpr char kCounterKind[] = "metrics counter";
constexpr char kSetKind[] = "metrics set";
constexpr char kStatsKind[] = "metrics stats";
constexpr char kTimerKind[] = "metrics timer";
// The kinds find_metric looks a handle up under, in this order.
constexpr const char* kMetricKinds[] = {kCounterKind, kSetKind, kStatsKind, kTimerKind};

// What a reporter hands to its children and metrics: nothing the tests need
// beyond the journal, so it stays empty.
struct Reporter {};

// One shape for all four kinds of metric; each kind uses its own members.
// Counters take any 64-bit amounts a caller sends, so their total wraps as
// the core library's unsigned arithmetic does instead of overflowing.
std::int64_t wrapping_add(std::int64_t total, std::uint64_t amount) {
  // Adding as unsigned makes overflow wrap: INT64_MAX plus 1 comes back as INT64_MIN.
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(total) + amount);
}

std::int64_t wrapping_add(std::int64_t total, long long amount) {
  // A negative amount becomes its two's-complement unsigned value, so adding it subtracts: -3 adds
  // 2^64-3, which wraps to a subtraction of 3.
  return wrapping_add(total, static_cast<std::uint64_t>(amount));
}

struct Metric {
  // Guards every member below; each update and each test read takes it.
  std::mutex mutex;
  // Counts accepted updates of any kind, including ones that leave the value unchanged.
  std::int64_t calls = 0;
  std::int64_t total = 0;               // counter
  std::set<std::string> members;        // set
  double sum = 0;                       // stats
  std::int64_t records_since_reset = 0; // timer

  // The kind decides which member is the value; any kind not matched earlier, which here means
  // timer, reads records_since_reset.
  double value(std::string_view kind) const {
    if (kind == kCounterKind) return static_cast<double>(total);
    if (kind == kSetKind) return static_cast<double>(members.size());
    if (kind == kStatsKind) return sum;
    return static_cast<double>(records_since_reset);
  }
};

std::string render_span(const Span& span) {
  std::string samples = "NULL";
  // Samples render as NULL only when the array is null yet samples are claimed; a null array with
  // zero samples gives "[]".
  if (span.sample_values != nullptr || span.num_samples == 0) {
    samples = "[";
    for (uintptr_t i = 0; i < span.num_samples; ++i) {
      if (i > 0) samples += ", ";
      samples += render_real(span.sample_values[i]);
    }
    samples += "]";
  }
  return Fields()
      .add("ns", render_text(span.ns))
      .add("name", render_text(span.name))
      .add("tags", render_tags(span.num_tags, span.tag_names, span.tag_values))
      .add("samples", samples)
      .str();
}

void* create_metric(std::string_view function, std::string_view kind, const void* reporter,
                    const char* ns, const char* name, uintptr_t num_tags,
                    const char** tag_names, const char** tag_values) {
  // The call is journaled before any check, so rejected creations still appear.
  CallLine(function)
      .pointer(reporter)
      .text(ns)
      .text(name)
      .integer(num_tags)
      .tags(num_tags, tag_names, tag_values)
      .write();
  // A dead reporter gives null with EBADF; missing tag arrays with a nonzero count give EINVAL.
  if (use<Reporter>(kReporterKind, reporter) == nullptr) return nullptr;
  if (num_tags != 0 && (tag_names == nullptr || tag_values == nullptr)) {
    return fail(EINVAL, nullptr);
  }
  return hand_out(kind, new Metric);
}

// Counts the call on the live metric of `kind` and applies `change` to it.
template <typename Change>
void update(std::string_view kind, void* handle, Change change) {
  // An update on a dead handle, or on one of another kind, sets EBADF and is not counted.
  auto* metric = use<Metric>(kind, handle);
  if (metric == nullptr) return;
  std::lock_guard lock(metric->mutex);
  ++metric->calls;
  change(*metric);
}

// The live metric behind `handle`, of any of the four kinds, with its kind.
std::pair<Metric*, std::string_view> find_metric(const void* handle) {
  for (const char* kind : kMetricKinds) {
    // Each kind is tried in turn until the ledger has the handle live under it; null or unknown
    // handles fall through.
    if (handle != nullptr && ledger::is_live(kind, handle)) {
      return {static_cast<Metric*>(const_cast<void*>(handle)), kind};
    }
  }
  return {nullptr, {}};
}

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

const void* metrics_reporter_create_root(const void* ctx) {
  CallLine("metrics_reporter_create_root").pointer(ctx).write();
  // A root reporter needs only a live context.
  if (use_context(ctx) == nullptr) return nullptr;
  return hand_out(kReporterKind, new Reporter);
}

const void* metrics_reporter_create_child(const void* reporter, uintptr_t num_tags,
                                          const char** tag_names, const char** tag_values) {
  CallLine("metrics_reporter_create_child")
      .pointer(reporter)
      .integer(num_tags)
      .tags(num_tags, tag_names, tag_values)
      .write();
  // A child needs a live parent reporter; its tags are journaled but not stored.
  if (use<Reporter>(kReporterKind, reporter) == nullptr) return nullptr;
  if (num_tags != 0 && (tag_names == nullptr || tag_values == nullptr)) {
    return fail(EINVAL, nullptr);
  }
  return hand_out(kReporterKind, new Reporter);
}

void* metrics_reporter_create_counter(const void* reporter, const char* ns, const char* name,
                                      uintptr_t num_tags, const char** tag_names,
                                      const char** tag_values) {
  return create_metric("metrics_reporter_create_counter", kCounterKind, reporter, ns, name,
                       num_tags, tag_names, tag_values);
}

void* metrics_reporter_create_set(const void* reporter, const char* ns, const char* name,
                                  uintptr_t num_tags, const char** tag_names,
                                  const char** tag_values) {
  return create_metric("metrics_reporter_create_set", kSetKind, reporter, ns, name, num_tags,
                       tag_names, tag_values);
}

void* metrics_reporter_create_stats(const void* reporter, const char* ns, const char* name,
                                    uintptr_t num_tags, const char** tag_names,
                                    const char** tag_values) {
  return create_metric("metrics_reporter_create_stats", kStatsKind, reporter, ns, name,
                       num_tags, tag_names, tag_values);
}

void* metrics_reporter_create_timer(const void* reporter, const char* ns, const char* name,
                                    uintptr_t num_tags, const char** tag_names,
                                    const char** tag_values) {
  return create_metric("metrics_reporter_create_timer", kTimerKind, reporter, ns, name,
                       num_tags, tag_names, tag_values);
}

void metrics_reporter_submit_spans(const void* reporter, Span* spans, uintptr_t count) {
  std::string rendered = "NULL";
  // The spans array renders as NULL only when it is null with a nonzero count.
  if (spans != nullptr || count == 0) {
    rendered = "[";
    for (uintptr_t i = 0; i < count; ++i) {
      if (i > 0) rendered += ", ";
      rendered += render_span(spans[i]);
    }
    rendered += "]";
  }
  CallLine("metrics_reporter_submit_spans")
      .pointer(reporter)
      .item(rendered)
      .integer(count)
      .write();
  // Only checks the reporter, which sets EBADF when it is dead; the spans are not kept.
  use<Reporter>(kReporterKind, reporter);
}

void metrics_reporter_destroy(const void* reporter) {
  CallLine("metrics_reporter_destroy").pointer(reporter).write();
  take_back_and_delete<Reporter>(kReporterKind, reporter, "metrics_reporter_destroy");
}

void metrics_counter_increment(void* counter) {
  CallLine("metrics_counter_increment").pointer(counter).write();
  update(kCounterKind, counter, [](Metric& metric) { ++metric.total; });
}

void metrics_counter_increment_by(void* counter, long long amount) {
  CallLine("metrics_counter_increment_by").pointer(counter).integer(amount).write();
  update(kCounterKind, counter,
         [amount](Metric& metric) { metric.total = wrapping_add(metric.total, amount); });
}

void metrics_counter_decrement(void* counter) {
  CallLine("metrics_counter_decrement").pointer(counter).write();
  update(kCounterKind, counter, [](Metric& metric) { --metric.total; });
}

void metrics_counter_decrement_by(void* counter, long long amount) {
  CallLine("metrics_counter_decrement_by").pointer(counter).integer(amount).write();
  update(kCounterKind, counter, [amount](Metric& metric) {
    // Negating the amount as unsigned makes a decrement by 5 add 2^64-5, which wraps to total
    // minus 5, and keeps negating INT64_MIN from overflowing.
    metric.total = wrapping_add(metric.total, 0 - static_cast<std::uint64_t>(amount));
  });
}

void metrics_counter_record(void* counter) {
  CallLine("metrics_counter_record").pointer(counter).write();
  // Recording changes nothing but the call count.
  update(kCounterKind, counter, [](Metric&) {});
}

void metrics_counter_reset(void* counter) {
  CallLine("metrics_counter_reset").pointer(counter).write();
  // Reset clears the total but not the call count.
  update(kCounterKind, counter, [](Metric& metric) { metric.total = 0; });
}

void metrics_counter_destroy(void* counter) {
  CallLine("metrics_counter_destroy").pointer(counter).write();
  // A handle of another kind is not live under the counter kind, so the ledger keeps the fault and
  // nothing is deleted.
  take_back_and_delete<Metric>(kCounterKind, counter, "metrics_counter_destroy");
}

void metrics_set_observe(void* set, uint8_t* value) {
  const char* text = reinterpret_cast<const char*>(value);
  CallLine("metrics_set_observe").pointer(set).text(text).write();
  // A null value is rejected before the handle is looked at, so it is neither counted nor stored.
  if (text == nullptr) return fail(EINVAL);
  // The set keeps distinct strings; observing a value again counts the call but leaves the size
  // unchanged.
  update(kSetKind, set, [text](Metric& metric) { metric.members.insert(text); });
}

void metrics_set_destroy(void* set) {
  CallLine("metrics_set_destroy").pointer(set).write();
  take_back_and_delete<Metric>(kSetKind, set, "metrics_set_destroy");
}

void metrics_stats_record(void* stats, double value) {
  CallLine("metrics_stats_record").pointer(stats).real(value).write();
  // Stats keep only a running sum of the recorded values.
  update(kStatsKind, stats, [value](Metric& metric) { metric.sum += value; });
}

void metrics_stats_destroy(void* stats) {
  CallLine("metrics_stats_destroy").pointer(stats).write();
  take_back_and_delete<Metric>(kStatsKind, stats, "metrics_stats_destroy");
}

void metrics_timer_record(void* timer) {
  CallLine("metrics_timer_record").pointer(timer).write();
  update(kTimerKind, timer, [](Metric& metric) { ++metric.records_since_reset; });
}

void metrics_timer_reset(void* timer) {
  CallLine("metrics_timer_reset").pointer(timer).write();
  // Reset zeroes the record count but not the call count.
  update(kTimerKind, timer, [](Metric& metric) { metric.records_since_reset = 0; });
}

void metrics_timer_destroy(void* timer) {
  CallLine("metrics_timer_destroy").pointer(timer).write();
  take_back_and_delete<Metric>(kTimerKind, timer, "metrics_timer_destroy");
}

int64_t vantile_core_test_metric_calls(const void* handle) {
  auto [metric, kind] = find_metric(handle);
  // -1 marks a handle that is live under none of the four kinds.
  if (metric == nullptr) return -1;
  // Reads under the metric's mutex so that a concurrent update is not seen half done.
  std::lock_guard lock(metric->mutex);
  return metric->calls;
}

double vantile_core_test_metric_value(const void* handle) {
  auto [metric, kind] = find_metric(handle);
  // An unknown handle reads as 0, the same as an empty metric.
  if (metric == nullptr) return 0;
  std::lock_guard lock(metric->mutex);
  return metric->value(kind);
}
