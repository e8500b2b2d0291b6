#include "modules/quirr/store_updates.h"

#include <shobjidl.h>
#include <winrt/Windows.Services.Store.h>

#include <mutex>

#include "modules/quirr/async_wait.h"
#include "modules/quirr/module_globals.h"

namespace quirr {

using winrt::Windows::Services::Store::StoreContext;

namespace {

// Only while store_updates_mutex is held. The cache changes only once the
// new list has arrived.
void refresh_store_updates() {
  const StoreContext context = StoreContext::GetDefault();
  auto updates = wait_for_async_result(context.GetAppAndOptionalStorePackageUpdatesAsync());
  cached_store_updates = std::move(updates);
}

// Only while store_updates_mutex is held. What both update requests start
// with: a fetch when nothing was fetched yet (an empty list fetched earlier
// is kept), then whether the cache holds at least one update.
bool have_cached_updates_to_install() {
  if (!cached_store_updates) refresh_store_updates();
  return cached_store_updates.Size() > 0;
}

}  // namespace

std::uint32_t get_and_cache_ms_store_updates() {
  std::lock_guard lock(store_updates_mutex);
  refresh_store_updates();
  return cached_store_updates.Size();
}

void ms_store_silent_update() {
  std::lock_guard lock(store_updates_mutex);
  if (!have_cached_updates_to_install()) return;
  // Not awaited: the system carries the installation out on its own and its
  // outcome is not reported.
  StoreContext::GetDefault().TrySilentDownloadAndInstallStorePackageUpdatesAsync(cached_store_updates);
}

void ms_store_nonsilent_update(std::uint64_t window_handle) {
  std::lock_guard lock(store_updates_mutex);
  if (!have_cached_updates_to_install()) return;
  const StoreContext context = StoreContext::GetDefault();
  // The window owns the Store's consent prompt. Initialize's result is not
  // checked: the request goes out either way.
  context.as<IInitializeWithWindow>()->Initialize(reinterpret_cast<HWND>(window_handle));
  context.RequestDownloadAndInstallStorePackageUpdatesAsync(cached_store_updates);
}

bool can_silently_download_store_package_updates() {
  return StoreContext::GetDefault().CanSilentlyDownloadStorePackageUpdates();
}

}  // namespace quirr
