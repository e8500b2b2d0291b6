/*
 * Stands in for the feature-flag entry points. Variants, subscriptions, refresh observers and
 * snapshots are empty or single-text objects, each handed out under its own kind and freed through
 * the matching free call. Their answers are texts built from the names asked for, so a test can
 * see which arguments reached the library. The only stored data is the per-context feature
 * override text, which is kept under the context mutex. Every string or byte buffer returned is a
 * fresh copy that must go back through the free call of its kind, and byte buffers must go back
 * with the length they came with.
 */
#include <string>
#include <string_view>

#include "bound/callback_thread.h"
#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "bound/process_state.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr char kOverridesKind[] = "feature overrides";
constexpr char kFeaturesKind[] = "features";
constexpr char kVariantKind[] = "variant";
constexpr char kSubscriptionKind[] = "subscription";
constexpr char kObserverKind[] = "refresh observer";
constexpr char kSnapshotKind[] = "snapshot";
// Strings from all four snapshot queries share this kind, so flagora_free_string takes back any of
// them.
constexpr char kStringKind[] = "flagora string";

struct Variant {
  std::string text;
};

// A cancel token of a subscription; the http half has its own.
struct Subscription {};

struct RefreshObserver {};

// Feature values as of one refresh; its texts are derived from the names asked.
struct Snapshot {};

// A null name renders as empty, so building a variant text never fails.
std::string text_or_empty(const char* text) { return text == nullptr ? "" : text; }

std::string machine_variant(const char* feature) { return "machine:" + text_or_empty(feature); }

// For example, user "u1" and feature "dark" give "user:u1:dark", and a null user gives
// "user::dark".
std::string user_variant(const char* user, const char* feature) {
  return "user:" + text_or_empty(user) + ":" + text_or_empty(feature);
}

// The snapshot handle is checked before any text is handed out; an unknown handle yields null.
char* snapshot_text(void* snapshot, const std::string& text) {
  if (use<Snapshot>(kSnapshotKind, snapshot) == nullptr) return nullptr;
  return hand_out_text(kStringKind, text);
}

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void flagora_add_account(const void* ctx, const unsigned char* account, uintptr_t account_len) {
  CallLine("flagora_add_account").pointer(ctx).bytes(account, account_len).write();
  check_context(ctx);
}

void flagora_remove_account(const void* ctx, const unsigned char* account,
                            uintptr_t account_len) {
  CallLine("flagora_remove_account").pointer(ctx).bytes(account, account_len).write();
  check_context(ctx);
}

void flagora_add_machine(const void* ctx) {
  CallLine("flagora_add_machine").pointer(ctx).write();
  check_context(ctx);
}

void flagora_add_feature_overrides(const void* ctx, const unsigned char* overrides,
                                   uintptr_t overrides_len) {
  CallLine("flagora_add_feature_overrides").pointer(ctx).bytes(overrides, overrides_len).write();
  Context* context = use_context(ctx);
  if (context == nullptr) return;
  // A null buffer fails with EINVAL even when its length is 0.
  if (overrides == nullptr) return fail(EINVAL);
  std::lock_guard lock(context->mutex);
  // Overrides accumulate: each call appends its bytes to one text, with no separator added between
  // them.
  context->feature_overrides.append(reinterpret_cast<const char*>(overrides), overrides_len);
}

void flagora_clear_feature_override(const void* ctx, const char* feature) {
  CallLine("flagora_clear_feature_override").pointer(ctx).text(feature).write();
  Context* context = use_context(ctx);
  if (context == nullptr) return;
  std::lock_guard lock(context->mutex);
  // The overrides are a single appended text, so the whole text is cleared whatever feature is
  // named; the feature is only journaled.
  context->feature_overrides.clear();
}

unsigned char* flagora_get_feature_overrides(const void* ctx, uintptr_t* length) {
  CallLine("flagora_get_feature_overrides").pointer(ctx).out(length).write();
  // length is checked and zeroed before the context is, so a caller with a valid out pointer sees
  // 0 on every later failure.
  if (length == nullptr) return fail(EINVAL, nullptr);
  *length = 0;
  Context* context = use_context(ctx);
  if (context == nullptr) return nullptr;
  std::lock_guard lock(context->mutex);
  // An empty override text yields null with length 0. Otherwise a copy is handed out, and
  // flagora_free_feature_overrides takes it back when given the same length.
  return hand_out_bytes(kOverridesKind, context->feature_overrides, length);
}

unsigned char* flagora_get_features(const void* ctx, const char* name, uintptr_t* length) {
  CallLine("flagora_get_features").pointer(ctx).text(name).out(length).write();
  if (length == nullptr || name == nullptr) return fail(EINVAL, nullptr);
  *length = 0;
  if (use_context(ctx) == nullptr) return nullptr;
  // The answer is "features:" followed by the name; for example, "beta" gives "features:beta",
  // which is 13 bytes.
  return hand_out_bytes(kFeaturesKind, std::string("features:") + name, length);
}

void flagora_free_feature_overrides(unsigned char* bytes, uintptr_t length) {
  CallLine("flagora_free_feature_overrides").pointer(bytes).integer(length).write();
  // The length has to be the one returned with the buffer, because it is part of the kind the
  // buffer was handed out under.
  take_back_bytes(kOverridesKind, bytes, length, "flagora_free_feature_overrides");
}

void flagora_free_features(unsigned char* bytes, uintptr_t length) {
  CallLine("flagora_free_features").pointer(bytes).integer(length).write();
  take_back_bytes(kFeaturesKind, bytes, length, "flagora_free_features");
}

void flagora_enable_startup_cache(const void* ctx) {
  CallLine("flagora_enable_startup_cache").pointer(ctx).write();
  check_context(ctx);
}

void flagora_disable_startup_cache(const void* ctx) {
  CallLine("flagora_disable_startup_cache").pointer(ctx).write();
  check_context(ctx);
}

void* flagora_get_machine_variant(const void* ctx, const char* feature) {
  CallLine("flagora_get_machine_variant").pointer(ctx).text(feature).write();
  if (use_context(ctx) == nullptr) return nullptr;
  return hand_out(kVariantKind, new Variant{machine_variant(feature)});
}

void* flagora_get_user_variant(const void* ctx, const char* user, const char* feature) {
  CallLine("flagora_get_user_variant").pointer(ctx).text(user).text(feature).write();
  if (use_context(ctx) == nullptr) return nullptr;
  return hand_out(kVariantKind, new Variant{user_variant(user, feature)});
}

void flagora_free_variant(void* variant) {
  CallLine("flagora_free_variant").pointer(variant).write();
  take_back_and_delete<Variant>(kVariantKind, variant, "flagora_free_variant");
}

CancelToken* flagora_variant_subscribe(void* variant, const void* user_data,
                                       variant_subscribe_cb_fn cb) {
  CallLine("flagora_variant_subscribe").pointer(variant).pointer(user_data).function(cb).write();
  // The callback gets a pointer into the variant's own text, which stays valid only as long as the
  // variant is not freed.
  auto* subscribed = use<Variant>(kVariantKind, variant);
  if (subscribed == nullptr) return nullptr;
  if (cb == nullptr) return fail(EINVAL, nullptr);
  // The token is handed out before the callback runs and is returned after it.
  auto* token = reinterpret_cast<CancelToken*>(hand_out(kSubscriptionKind, new Subscription));
  deliver_callback([&] { cb(user_data, subscribed->text.c_str()); });
  return token;
}

void flagora_variant_subscription_cancel(CancelToken* token) {
  CallLine("flagora_variant_subscription_cancel").pointer(token).write();
  take_back_and_delete<Subscription>(kSubscriptionKind, token,
                                     "flagora_variant_subscription_cancel");
}

void* flagora_register_refresh_observer(const void* ctx, const unsigned char* features,
                                        uintptr_t features_len, const unsigned char* payload,
                                        uintptr_t payload_len, const void* user_data,
                                        refresh_observer_fn cb) {
  CallLine("flagora_register_refresh_observer")
      .pointer(ctx)
      .bytes(features, features_len)
      .bytes(payload, payload_len)
      .pointer(user_data)
      .function(cb)
      .write();
  if (use_context(ctx) == nullptr) return nullptr;
  // A null payload is accepted only when its length is 0.
  if (cb == nullptr || (payload == nullptr && payload_len != 0)) return fail(EINVAL, nullptr);
  void* observer = hand_out(kObserverKind, new RefreshObserver);
  // The snapshot passes to the callback's receiver, who gives it back.
  void* snapshot = hand_out(kSnapshotKind, new Snapshot);
  // The callback runs before this function returns, with the observer already handed out; the
  // observer itself is not passed to the callback.
  deliver_callback([&] { cb(user_data, payload, payload_len, snapshot); });
  return observer;
}

void flagora_unregister_refresh_observer(void* observer) {
  CallLine("flagora_unregister_refresh_observer").pointer(observer).write();
  take_back_and_delete<RefreshObserver>(kObserverKind, observer,
                                        "flagora_unregister_refresh_observer");
}

char* flagora_snapshot_get_machine_variant(void* snapshot, const char* feature) {
  CallLine("flagora_snapshot_get_machine_variant").pointer(snapshot).text(feature).write();
  return snapshot_text(snapshot, machine_variant(feature));
}

char* flagora_snapshot_get_machine_variant_population_id(void* snapshot, const char* feature) {
  CallLine("flagora_snapshot_get_machine_variant_population_id")
      .pointer(snapshot)
      .text(feature)
      .write();
  // The prefix gives, for example, "population:machine:dark" for feature "dark".
  return snapshot_text(snapshot, "population:" + machine_variant(feature));
}

char* flagora_snapshot_get_user_variant(void* snapshot, const char* user, const char* feature) {
  CallLine("flagora_snapshot_get_user_variant").pointer(snapshot).text(user).text(feature).write();
  return snapshot_text(snapshot, user_variant(user, feature));
}

char* flagora_snapshot_get_user_variant_population_id(void* snapshot, const char* user,
                                                      const char* feature) {
  CallLine("flagora_snapshot_get_user_variant_population_id")
      .pointer(snapshot)
      .text(user)
      .text(feature)
      .write();
  return snapshot_text(snapshot, "population:" + user_variant(user, feature));
}

void flagora_snapshot_free(void* snapshot) {
  CallLine("flagora_snapshot_free").pointer(snapshot).write();
  take_back_and_delete<Snapshot>(kSnapshotKind, snapshot, "flagora_snapshot_free");
}

void flagora_free_string(char* text) {
  CallLine("flagora_free_string").pointer(text).write();
  take_back_text(kStringKind, text, "flagora_free_string");
}

// Reads the process-wide flag that write_machine_id_flagora_flag_to_disk sets; nothing is read
// from any cache.
bool read_machine_id_flagora_flag_from_cache(void) { return process_state().machine_id_flag; }

void write_machine_id_flagora_flag_to_disk(bool value) {
  CallLine("write_machine_id_flagora_flag_to_disk").boolean(value).write();
  // Only the process state changes here; nothing is written to disk.
  process_state().machine_id_flag = value;
}
