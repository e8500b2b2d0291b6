/*
 * Stands in for the auto-updater entry points: each one journals its call with CallLine, checks
 * the context handle, and answers with fixed or remembered values. The only state kept is the
 * process-wide set of installing app ids. auto_updater_install_app fills that set and
 * auto_updater_is_installing reads it, both under the process mutex. Callbacks go through
 * deliver_callback, which returns only after the callback has run, so the lambdas can capture
 * locals by reference. A listener is a handle of kind kListenerKind that has to come back through
 * auto_updater_unregister_listener.
 */
#include <string_view>

#include "bound/callback_thread.h"
#include "bound/context.h"
#include "bound/handles.h"
#include "bound/journal.h"
#include "bound/process_state.h"
#include "vantile_core/culmo_core.h"

namespace vantile_core::bound {
namespace {

constexpr char kListenerKind[] = "listener";
constexpr std::string_view kRegisteredEvent = "registered";

// What a listener token stands for; the library keeps nothing in it.
struct Listener {};

}  // namespace
}  // namespace vantile_core::bound

using namespace vantile_core::bound;

const char* auto_updater_get_updater_id(void) { return "vantile-updater-standin"; }

bool auto_updater_is_installing(const char* app_id) {
  CallLine("auto_updater_is_installing").text(app_id).write();
  // A null id is answered false before the lock is taken; any other id is true only if it was
  // passed to auto_updater_install_app earlier.
  if (app_id == nullptr) return false;
  ProcessState& state = process_state();
  std::lock_guard lock(state.mutex);
  return state.installing_apps.contains(app_id);
}

void auto_updater_get_installed_apps(void* ctx) {
  CallLine("auto_updater_get_installed_apps").pointer(ctx).write();
  check_context(ctx);
}

void auto_updater_install_and_register(const void* ctx) {
  CallLine("auto_updater_install_and_register").pointer(ctx).write();
  check_context(ctx);
}

void auto_updater_install_app(void* ctx, const char* app_id, const char* version,
                              const char* path) {
  CallLine("auto_updater_install_app").pointer(ctx).text(app_id).text(version).text(path).write();
  // Nothing is recorded without a live context and an id; version and path are journaled but not
  // kept.
  if (use_context(ctx) == nullptr || app_id == nullptr) return;
  ProcessState& state = process_state();
  std::lock_guard lock(state.mutex);
  state.installing_apps.insert(app_id);
}

void auto_updater_install_browser_extension(void* ctx, const char* extension_id,
                                            BrowserType browser, bool force,
                                            const void* user_data,
                                            browser_extension_install_status_cb_fn cb) {
  CallLine("auto_updater_install_browser_extension")
      .pointer(ctx)
      .text(extension_id)
      .integer(browser)
      .boolean(force)
      .pointer(user_data)
      .function(cb)
      .write();
  if (use_context(ctx) == nullptr || cb == nullptr) return;
  // Chrome and Edge get status 0 and every other browser gets 1; force does not change the status.
  const uint32_t status = browser == Chrome || browser == Edge ? 0 : 1;
  deliver_callback([&] { cb(user_data, status); });
}

void auto_updater_get_default_browser(void* ctx, const void* user_data,
                                      get_default_browser_cb_fn cb) {
  CallLine("auto_updater_get_default_browser").pointer(ctx).pointer(user_data).function(cb).write();
  if (use_context(ctx) == nullptr || cb == nullptr) return;
  deliver_callback([&] { cb(user_data, Edge); });
}

void auto_updater_promote(const void* ctx) {
  CallLine("auto_updater_promote").pointer(ctx).write();
  check_context(ctx);
}

void auto_updater_update(void* ctx, UpdatePriority priority, bool force) {
  CallLine("auto_updater_update").pointer(ctx).integer(priority).boolean(force).write();
  check_context(ctx);
}

void* auto_updater_register_listener(const void* ctx, const void* user_data,
                                     register_listener_cb_fn cb) {
  CallLine("auto_updater_register_listener").pointer(ctx).pointer(user_data).function(cb).write();
  if (use_context(ctx) == nullptr) return nullptr;
  // An unknown context returns null with the errno that use_context left; a missing callback fails
  // with EINVAL.
  if (cb == nullptr) return fail(EINVAL, nullptr);
  // The handle is handed out before the callback runs, so it is already live when the caller hears
  // the event.
  void* listener = hand_out(kListenerKind, new Listener);
  deliver_callback([&] {
    // The event goes out as bytes with their length, 10 for "registered", not as a terminated
    // string.
    cb(user_data, reinterpret_cast<const unsigned char*>(kRegisteredEvent.data()),
       kRegisteredEvent.size());
  });
  return listener;
}

void auto_updater_unregister_listener(void* listener) {
  CallLine("auto_updater_unregister_listener").pointer(listener).write();
  take_back_and_delete<Listener>(kListenerKind, listener, "auto_updater_unregister_listener");
}
