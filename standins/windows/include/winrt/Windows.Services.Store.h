#pragma once

// Stand-in for Windows.Services.Store: the Store context of the current user
// and its package updates.

#include <cstdint>
#include <memory>

#include "winrt/Windows.Foundation.Collections.h"
#include "winrt/Windows.Foundation.h"
#include "winrt/base.h"

namespace winrt::Windows::Services::Store {

// One available update; the stand-in names it so that the request record
// can show which updates a request carried.
class STANDIN_API StorePackageUpdate {
 public:
  explicit StorePackageUpdate(hstring name);
  const hstring& standin_name() const { return name_; }

 private:
  hstring name_;
};

class StorePackageUpdateResult {
 public:
  StorePackageUpdateResult(std::nullptr_t = nullptr) noexcept {}
};

struct StorePackageUpdateStatus {
  double PackageDownloadProgress;
};

using StorePackageUpdateOperation =
    Foundation::IAsyncOperationWithProgress<StorePackageUpdateResult, StorePackageUpdateStatus>;

class STANDIN_API StoreContext {
 public:
  StoreContext(std::nullptr_t = nullptr) noexcept {}
  static StoreContext GetDefault();

  Foundation::IAsyncOperation<Foundation::Collections::IVectorView<StorePackageUpdate>>
  GetAppAndOptionalStorePackageUpdatesAsync() const;
  StorePackageUpdateOperation TrySilentDownloadAndInstallStorePackageUpdatesAsync(
      const Foundation::Collections::IIterable<StorePackageUpdate>& updates) const;
  StorePackageUpdateOperation RequestDownloadAndInstallStorePackageUpdatesAsync(
      const Foundation::Collections::IIterable<StorePackageUpdate>& updates) const;
  bool CanSilentlyDownloadStorePackageUpdates() const;

  // A classic COM interface of the context (IInitializeWithWindow).
  template <class Interface>
  com_ptr<Interface> as() const {
    return std::static_pointer_cast<Interface>(query_interface(Interface::iid));
  }

 private:
  explicit StoreContext(bool valid) : valid_(valid) {}
  std::shared_ptr<void> query_interface(const IID& iid) const;
  bool valid_ = false;
};

}  // namespace winrt::Windows::Services::Store
