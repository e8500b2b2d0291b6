// Everything the library hands out goes back exactly once through its own
// release function: a second release, or a release of the wrong kind or
// length, is a fault the ledger reports, and the memory is left alone.
#include <functional>
#include <string>

#include "bound_fixture.h"
#include "vantile_core/culmo_core.h"
#include "vantile_core/ledger_hooks.h"

namespace vantile_core::bound {
namespace {

// The user data is the address of a void* slot; the callback stores the snapshot there. The
// const_cast is needed because callbacks receive user data as const void*.
void keep_snapshot(const void* user_data, const unsigned char*, uintptr_t, void* snapshot) {
  *static_cast<void**>(const_cast<void*>(user_data)) = snapshot;
}

// A snapshot as a refresh observer hands it over; the observer is gone.
void* take_snapshot(void* ctx) {
  void* snapshot = nullptr;
  // The slot is read only after unregister returns, so a non-null result depends on the callback
  // having run by then.
  flagora_unregister_refresh_observer(
      flagora_register_refresh_observer(ctx, nullptr, 0, nullptr, 0, &snapshot, keep_snapshot));
  return snapshot;
}

void* make_metric(void* ctx, void* (*create)(const void*, const char*, const char*, uintptr_t,
                                             const char**, const char**)) {
  // The reporter is released once the metric exists, so the metric is the only new live thing
  // hand_out leaves.
  const void* reporter = metrics_reporter_create_root(ctx);
  void* metric = create(reporter, "sync", "files", 0, nullptr, nullptr);
  metrics_reporter_destroy(reporter);
  return metric;
}

void* http_cancel_token(void* ctx) {
  HttpClient* client = http_client_init(ctx, "ua", false);
  // A null request of length 0 with no user data. The client is destroyed before the token is
  // returned, so only the token is left live.
  CancelToken* token = http_client_request(
      client, nullptr, 0, nullptr, [](const void*, uint8_t, const unsigned char*, uintptr_t) {});
  http_client_destroy(client);
  return token;
}

void* subscription_token(void* ctx) {
  // The variant is freed at once, leaving the subscription token as the one new live thing.
  void* variant = flagora_get_machine_variant(ctx, "f");
  CancelToken* token = flagora_variant_subscribe(variant, nullptr, [](const void*, const char*) {});
  flagora_free_variant(variant);
  return token;
}

// One kind of thing: how to get one from a live context, its release function
// and that function's name, which a fault names.
struct Owned {
  const char* release_name;
  std::function<void*(void* ctx)> hand_out;
  std::function<void(void*)> release;
};

uintptr_t ignored_length = 0;

// Each hand_out must leave exactly one new live thing: it releases anything else it takes on the
// way.
const Owned kOwned[] = {
    {"culmo_context_destroy", [](void*) { return make_test_context(); }, culmo_context_destroy},
    {"culmo_context_free_string",
     [](void* ctx) -> void* { return culmo_context_get_channel_id(ctx); },
     [](void* p) { culmo_context_free_string(static_cast<char*>(p)); }},
    {"vntlog_free_stats",
     [](void* ctx) -> void* {
       Stat* stats = nullptr;
       vntlog_get_stats(ctx, &stats, &ignored_length);
       return stats;
     },
     [](void* p) { vntlog_free_stats(static_cast<Stat*>(p), 2); }},
    {"flagora_free_features",
     [](void* ctx) -> void* { return flagora_get_features(ctx, "sync", &ignored_length); },
     [](void* p) { flagora_free_features(static_cast<unsigned char*>(p), 13); }},
    {"flagora_free_feature_overrides",
     [](void* ctx) -> void* {
       // An override must be added first so there is something to get; its two bytes match the
       // length 2 passed on release.
       flagora_add_feature_overrides(ctx, reinterpret_cast<const unsigned char*>("\x01\x02"), 2);
       return flagora_get_feature_overrides(ctx, &ignored_length);
     },
     [](void* p) { flagora_free_feature_overrides(static_cast<unsigned char*>(p), 2); }},
    {"auto_updater_unregister_listener",
     [](void* ctx) {
       return auto_updater_register_listener(ctx, nullptr,
                                             [](const void*, const unsigned char*, uintptr_t) {});
     },
     auto_updater_unregister_listener},
    {"http_client_destroy", [](void* ctx) -> void* { return http_client_init(ctx, "ua", false); },
     [](void* p) { http_client_destroy(static_cast<HttpClient*>(p)); }},
    {"http_client_request_cancel", http_cancel_token,
     [](void* p) { http_client_request_cancel(static_cast<CancelToken*>(p)); }},
    {"keystore_destroy", [](void*) { return keystore_create("/keys", 1); }, keystore_destroy},
    {"metrics_reporter_destroy",
     [](void* ctx) { return const_cast<void*>(metrics_reporter_create_root(ctx)); },
     [](void* p) { metrics_reporter_destroy(p); }},
    {"metrics_counter_destroy",
     [](void* ctx) { return make_metric(ctx, metrics_reporter_create_counter); },
     metrics_counter_destroy},
    {"metrics_set_destroy", [](void* ctx) { return make_metric(ctx, metrics_reporter_create_set); },
     metrics_set_destroy},
    {"metrics_stats_destroy",
     [](void* ctx) { return make_metric(ctx, metrics_reporter_create_stats); },
     metrics_stats_destroy},
    {"metrics_timer_destroy",
     [](void* ctx) { return make_metric(ctx, metrics_reporter_create_timer); },
     metrics_timer_destroy},
    {"flagora_free_variant", [](void* ctx) { return flagora_get_user_variant(ctx, "u", "f"); },
     flagora_free_variant},
    {"flagora_variant_subscription_cancel", subscription_token,
     [](void* p) { flagora_variant_subscription_cancel(static_cast<CancelToken*>(p)); }},
    {"flagora_unregister_refresh_observer",
     [](void* ctx) {
       void* snapshot = nullptr;
       void* observer =
           flagora_register_refresh_observer(ctx, nullptr, 0, nullptr, 0, &snapshot, keep_snapshot);
       // The snapshot handed to the callback is freed at once, leaving only the observer live.
       flagora_snapshot_free(snapshot);
       return observer;
     },
     flagora_unregister_refresh_observer},
    {"flagora_snapshot_free", take_snapshot, flagora_snapshot_free},
    {"flagora_free_string",
     [](void* ctx) -> void* {
       void* snapshot = take_snapshot(ctx);
       char* text = flagora_snapshot_get_user_variant_population_id(snapshot, "u", "f");
       // The text is returned after its snapshot is freed, so it is released separately through
       // flagora_free_string.
       flagora_snapshot_free(snapshot);
       return text;
     },
     [](void* p) { flagora_free_string(static_cast<char*>(p)); }},
};

TEST_F(BoundTest, ASecondReleaseIsAFaultNamingTheReleaseFunction) {
  for (const Owned& owned : kOwned) {
    SCOPED_TRACE(owned.release_name);
    void* ctx = make_context();
    // Measured after the context exists, so the +1 below counts only the thing handed out.
    const uint64_t live_before = vantile_core_test_live_count(nullptr);
    void* thing = owned.hand_out(ctx);
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(vantile_core_test_live_count(nullptr), live_before + 1);

    owned.release(thing);
    EXPECT_EQ(vantile_core_test_live_count(nullptr), live_before);
    EXPECT_TRUE(take_faults().empty());

    // The second release is expected to raise exactly one fault; its text must begin with the
    // release function's name and ": ".
    owned.release(thing);
    const auto faults = take_faults();
    ASSERT_EQ(faults.size(), 1u);
    // rfind with start 0 can only match at position 0, so this is a prefix test.
    EXPECT_EQ(faults[0].rfind(std::string(owned.release_name) + ": ", 0), 0u) << faults[0];
    culmo_context_destroy(ctx);
  }
}

// Releases through the wrong door: each is refused and leaves the thing live,
// so the right release afterwards still works.
struct Mismatch {
  const char* what;
  std::function<void*(void* ctx)> hand_out;
  std::function<void(void*)> wrong_release;
  std::function<void(void*)> right_release;
};

const Mismatch kMismatches[] = {
    {"features with another length",
     [](void* ctx) -> void* { return flagora_get_features(ctx, "sync", &ignored_length); },
     [](void* p) { flagora_free_features(static_cast<unsigned char*>(p), 12); },
     [](void* p) { flagora_free_features(static_cast<unsigned char*>(p), 13); }},
    {"features as overrides",
     [](void* ctx) -> void* { return flagora_get_features(ctx, "sync", &ignored_length); },
     [](void* p) { flagora_free_feature_overrides(static_cast<unsigned char*>(p), 13); },
     [](void* p) { flagora_free_features(static_cast<unsigned char*>(p), 13); }},
    {"stats with another count",
     [](void* ctx) -> void* {
       Stat* stats = nullptr;
       vntlog_get_stats(ctx, &stats, &ignored_length);
       return stats;
     },
     [](void* p) { vntlog_free_stats(static_cast<Stat*>(p), 1); },
     [](void* p) { vntlog_free_stats(static_cast<Stat*>(p), 2); }},
    {"channel id as a feature-gating text",
     [](void* ctx) -> void* { return culmo_context_get_channel_id(ctx); },
     [](void* p) { flagora_free_string(static_cast<char*>(p)); },
     [](void* p) { culmo_context_free_string(static_cast<char*>(p)); }},
    {"subscription as an http request",
     subscription_token,
     [](void* p) { http_client_request_cancel(static_cast<CancelToken*>(p)); },
     [](void* p) { flagora_variant_subscription_cancel(static_cast<CancelToken*>(p)); }},
    {"counter as a timer",
     [](void* ctx) { return make_metric(ctx, metrics_reporter_create_counter); },
     metrics_timer_destroy, metrics_counter_destroy},
};

TEST_F(BoundTest, AReleaseOfAnotherKindOrLengthIsRefused) {
  for (const Mismatch& mismatch : kMismatches) {
    SCOPED_TRACE(mismatch.what);
    void* ctx = make_context();
    void* thing = mismatch.hand_out(ctx);
    ASSERT_NE(thing, nullptr);
    // Measured after hand_out, so it already counts the thing.
    const uint64_t live = vantile_core_test_live_count(nullptr);

    mismatch.wrong_release(thing);
    EXPECT_EQ(take_faults().size(), 1u);
    // The refused release leaves the live count unchanged.
    EXPECT_EQ(vantile_core_test_live_count(nullptr), live);

    mismatch.right_release(thing);
    EXPECT_TRUE(take_faults().empty());
    // The right release afterwards succeeds without a fault and removes exactly the one thing.
    EXPECT_EQ(vantile_core_test_live_count(nullptr), live - 1);
    culmo_context_destroy(ctx);
  }
}

}  // namespace
}  // namespace vantile_core::bound
