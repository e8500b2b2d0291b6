// The Store context and its package updates.

#include "async_completion.h"
#include "shobjidl.h"
#include "wide_text.h"
#include "winrt/Windows.Services.Store.h"
#include "world.h"

using namespace windows_standin;

namespace winrt::Windows::Services::Store {

namespace {

using UpdateList = Foundation::Collections::IVectorView<StorePackageUpdate>;

// Builds a bracketed, comma-separated list such as [A, B]; the size check adds a separator only
// once a name follows the opening bracket.
std::wstring update_names(const Foundation::Collections::IIterable<StorePackageUpdate>& updates) {
  std::wstring names = L"[";
  for (const StorePackageUpdate& update : updates)
    names += (names.size() > 1 ? L", " : L"") + update.standin_name();
  return names + L"]";
}

// Shared by both download-and-install methods: records the request with the update names, then
// starts an operation whose result is a default StorePackageUpdateResult unless a queued fault for
// that method applies.
StorePackageUpdateOperation start_update_request(
    const std::wstring& method, const Foundation::Collections::IIterable<StorePackageUpdate>& updates) {
  const std::wstring point = L"StoreContext." + method;
  record_request(point + L" " + update_names(updates));
  fail_point(point);
  return StorePackageUpdateOperation(start_operation<StorePackageUpdateResult>(
      point, take_operation_fault(point), [](const Fault*) { return StorePackageUpdateResult(); }));
}

class WindowInitializer final : public IInitializeWithWindow {
 public:
  // Records the owner window as hex text, then returns the code of any queued call fault for this
  // method instead of S_OK.
  HRESULT Initialize(HWND owner) override {
    record_request(L"IInitializeWithWindow.Initialize window=" +
                   hex_text(reinterpret_cast<std::uintptr_t>(owner)));
    if (auto fault = take_call_fault(L"IInitializeWithWindow.Initialize")) return fault->code;
    return S_OK;
  }
};

}  // namespace

StorePackageUpdate::StorePackageUpdate(hstring name) : name_(std::move(name)) {}

StoreContext StoreContext::GetDefault() {
  fail_point(L"StoreContext.GetDefault");
  return StoreContext(true);
}

Foundation::IAsyncOperation<UpdateList> StoreContext::GetAppAndOptionalStorePackageUpdatesAsync() const {
  const std::wstring point = L"StoreContext.GetAppAndOptionalStorePackageUpdatesAsync";
  record_request(point);
  fail_point(point);
  // Each update is built from a name in world().store_updates, read under the world lock.
  return Foundation::IAsyncOperation<UpdateList>(start_operation<UpdateList>(point, take_operation_fault(point), [](const Fault*) {
    auto updates = std::make_shared<std::vector<StorePackageUpdate>>();
    std::lock_guard lock(world_mutex());
    for (const std::wstring& name : world().store_updates) updates->emplace_back(name);
    return UpdateList(std::move(updates));
  }));
}

StorePackageUpdateOperation StoreContext::TrySilentDownloadAndInstallStorePackageUpdatesAsync(
    const Foundation::Collections::IIterable<StorePackageUpdate>& updates) const {
  return start_update_request(L"TrySilentDownloadAndInstallStorePackageUpdatesAsync", updates);
}

StorePackageUpdateOperation StoreContext::RequestDownloadAndInstallStorePackageUpdatesAsync(
    const Foundation::Collections::IIterable<StorePackageUpdate>& updates) const {
  return start_update_request(L"RequestDownloadAndInstallStorePackageUpdatesAsync", updates);
}

bool StoreContext::CanSilentlyDownloadStorePackageUpdates() const {
  fail_point(L"StoreContext.CanSilentlyDownloadStorePackageUpdates");
  std::lock_guard lock(world_mutex());
  return world().can_silently_download;
}

// Only IInitializeWithWindow is supported; each query makes a new initializer, and any other IID
// throws E_NOINTERFACE.
std::shared_ptr<void> StoreContext::query_interface(const IID& iid) const {
  fail_point(L"StoreContext.QueryInterface");
  if (!(iid == IInitializeWithWindow::iid)) throw_projection_error(E_NOINTERFACE);
  // Converted to the interface pointer first so the void pointer holds the IInitializeWithWindow
  // address that callers cast back to.
  std::shared_ptr<IInitializeWithWindow> initializer = std::make_shared<WindowInitializer>();
  return initializer;
}

}  // namespace winrt::Windows::Services::Store
