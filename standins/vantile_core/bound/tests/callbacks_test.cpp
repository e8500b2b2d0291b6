// Each of the nine callback types reaches its callback once, with the user
// data and values the header promises, on the stand-in's own thread by
// default and on the calling thread when a test asks for that.
#include <functional>
#include <string>
#include <thread>

#include "bound_fixture.h"
#include "vantile_core/bound_hooks.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

// What a callback saw. Callbacks are plain functions, so they reach the probe
// through the user data, or (the panic handler has none) through `g_probe`.
struct Probe {
  // Counts every invocation; each case expects exactly one, so a repeated or missing callback
  // shows up here.
  int calls = 0;
  // True when the callback's user data was the probe's own address, which every case passes as
  // user data.
  bool user_data_matched = false;
  std::thread::id thread;
  // Read inside the callback, so it names the thread that delivered it; the default-mode test
  // expects "vntcore-cb".
  std::string thread_name;
  std::string values;
  // Where the refresh observer's callback parks the snapshot it was handed, so the case can free
  // it after the call.
  void* snapshot = nullptr;
};

// Set only while run_case or a single test is making its call; seen dereferences it without a
// check, so a callback must land while it is set.
Probe* g_probe = nullptr;

// Each call overwrites values and thread, so only the last call's values survive, while calls
// counts them all.
void seen(const void* user_data, std::string values) {
  Probe& probe = *g_probe;
  ++probe.calls;
  probe.user_data_matched = user_data == g_probe;
  probe.thread = std::this_thread::get_id();
  probe.thread_name = current_thread_name();
  probe.values = std::move(values);
}

// Builds a string of exactly length bytes, so embedded NUL and 0xff bytes survive into the
// comparison.
std::string bytes(const unsigned char* data, uintptr_t length) {
  return std::string(reinterpret_cast<const char*>(data), length);
}

struct CallbackCase {
  const char* callback;
  // Makes the call with g_probe as user data; cleans up what it took.
  std::function<void(void* ctx)> call;
  std::string values;
};

const CallbackCase kCases[] = {
    {"browser_extension_install_status_cb",
     [](void* ctx) {
       auto_updater_install_browser_extension(ctx, "ext", Edge, true, g_probe,
                                              [](const void* ud, uint32_t status) {
                                                seen(ud, std::to_string(status));
                                              });
     },
     "0"},
    {"get_default_browser_cb",
     [](void* ctx) {
       auto_updater_get_default_browser(ctx, g_probe, [](const void* ud, uint32_t browser) {
         seen(ud, std::to_string(browser));
       });
     },
     "2"},
    {"handle_ping_boundary_thread_response",
     [](void* ctx) {
       health_monitoring_ping_boundary_thread(ctx, g_probe, [](const void* ud) { seen(ud, ""); });
     },
     ""},
    {"handle_response",
     [](void* ctx) {
       HttpClient* client = http_client_init(ctx, "ua", false);
       // The request holds a NUL and 0xff; the expected "200 echo:a\0\xff" is spelled with an
       // explicit length of 12 ("200 echo:a" is 10, plus the two raw bytes), since a plain literal
       // would stop at the NUL.
       const unsigned char request[] = {'a', 0, 0xff};
       CancelToken* token = http_client_request(
           client, request, sizeof request, g_probe,
           [](const void* ud, uint8_t status, const unsigned char* body, uintptr_t length) {
             seen(ud, std::to_string(status) + " " + bytes(body, length));
           });
       // The token and client are released so that TearDown finds no live handles.
       http_client_request_cancel(token);
       http_client_destroy(client);
     },
     std::string("200 echo:a\0\xff", 12)},
    {"panic_callback",
     [](void*) {
       // The panic handler gets no user data, so it passes g_probe itself and user_data_matched
       // holds by construction.
       install_panic_handler([](const unsigned char* message, uintptr_t message_length,
                                const unsigned char* location, uintptr_t location_length,
                                uintptr_t line) {
         seen(g_probe, bytes(message, message_length) + " @" + bytes(location, location_length) +
                           ":" + std::to_string(line));
       });
     },
     "panic handler installed @vantile_core/panic:7"},
    {"refresh_observer_cb",
     [](void* ctx) {
       const unsigned char payload[] = {'r', 0, 'x'};
       // Both ranges start at payload; the expected three bytes "r\0x" match the second range's
       // length, not the first range's single byte.
       void* observer = flagora_register_refresh_observer(
           ctx, payload, 1, payload, sizeof payload, g_probe,
           [](const void* ud, const unsigned char* data, uintptr_t length, void* snapshot) {
             seen(ud, bytes(data, length));
             g_probe->snapshot = snapshot;
           });
       // Freed only after the registering call has returned, using the snapshot the callback
       // stored in the probe.
       flagora_snapshot_free(g_probe->snapshot);
       flagora_unregister_refresh_observer(observer);
     },
     std::string("r\0x", 3)},
    {"register_listener_cb",
     [](void* ctx) {
       // The listener is unregistered at once; the one "registered" event must arrive between the
       // two calls.
       auto_updater_unregister_listener(auto_updater_register_listener(
           ctx, g_probe, [](const void* ud, const unsigned char* event, uintptr_t length) {
             seen(ud, bytes(event, length));
           }));
     },
     "registered"},
    {"retrieve_token_callback",
     [](void* ctx) {
       // Registering a refresh token first gives the account something to answer with; the
       // expected "access:r-1" carries that refresh token's text.
       oauth_register_refresh_token(ctx, "ana", "r-1", "files", 3600);
       oauth_retrieve_access_token(ctx, "ana", g_probe, [](const void* ud, const char* token) {
         // A null token is shown as "NULL" so that it is not mistaken for an empty one.
         seen(ud, token == nullptr ? "NULL" : token);
       });
     },
     "access:r-1"},
    {"variant_subscribe_cb",
     [](void* ctx) {
       void* variant = flagora_get_user_variant(ctx, "ana", "dark");
       CancelToken* token = flagora_variant_subscribe(
           variant, g_probe, [](const void* ud, const char* text) { seen(ud, text); });
       flagora_variant_subscription_cancel(token);
       flagora_free_variant(variant);
     },
     "user:ana:dark"},
};

// Makes the case's call on a fresh context and returns what its callback saw.
Probe run_case(const CallbackCase& c) {
  // Each case gets its own context, destroyed afterwards, so one case's state cannot leak into the
  // next.
  void* ctx = make_test_context();
  Probe probe;
  g_probe = &probe;
  c.call(ctx);
  g_probe = nullptr;
  culmo_context_destroy(ctx);
  return probe;
}

TEST_F(BoundTest, EveryCallbackTypeIsCalledOnceFromTheStandInsOwnThread) {
  for (const CallbackCase& c : kCases) {
    SCOPED_TRACE(c.callback);
    const Probe probe = run_case(c);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_TRUE(probe.user_data_matched);
    EXPECT_EQ(probe.values, c.values);
    // In the default mode the callback must not come from the test's thread.
    EXPECT_NE(probe.thread, std::this_thread::get_id());
    EXPECT_EQ(probe.thread_name, "vntcore-cb");
  }
}

TEST_F(BoundTest, CallbacksComeFromTheCallingThreadWhenAsked) {
  vantile_core_test_set_callback_thread(0);
  for (const CallbackCase& c : kCases) {
    SCOPED_TRACE(c.callback);
    const Probe probe = run_case(c);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(probe.values, c.values);
    EXPECT_EQ(probe.thread, std::this_thread::get_id());
  }
}

TEST_F(BoundTest, AccessTokenOfAnUnknownAccountIsNull) {
  void* ctx = make_context();
  Probe probe;
  g_probe = &probe;
  oauth_register_refresh_token(ctx, "ana", "r-1", "files", 3600);
  // Removing the account after registering it leaves the name unknown, so the callback receives a
  // null token.
  oauth_remove_account(ctx, "ana");
  oauth_retrieve_access_token(ctx, "ana", g_probe, [](const void* ud, const char* token) {
    seen(ud, token == nullptr ? "NULL" : token);
  });
  EXPECT_EQ(probe.values, "NULL");
  g_probe = nullptr;
  culmo_context_destroy(ctx);
}

}  // namespace
}  // namespace vantile_core::bound
