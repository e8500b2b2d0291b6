#pragma once

// Stand-in for Windows.Storage.Provider: registering folders as sync roots of
// the Cloud Files platform. A registration also writes the sync root's entry
// under the SyncRootManager key (64-bit view), as the platform does: `Flags`
// (REG_DWORD) and `UserSyncRoots` with the folder under the caller's SID;
// the caller gets full access to the entry.

#include <cstdint>
#include <memory>

#include "winrt/Windows.Foundation.Collections.h"
#include "winrt/Windows.Foundation.h"
#include "winrt/Windows.Storage.h"
#include "winrt/base.h"

namespace windows_standin {
struct SyncRootInfoState;
}

namespace winrt::Windows::Storage::Provider {

enum class StorageProviderInSyncPolicy : std::uint32_t { Default = 0 };
enum class StorageProviderHydrationPolicy : std::int32_t {
  Partial = 0,
  Progressive = 1,
  Full = 2,
  AlwaysFull = 3,
};
enum class StorageProviderHydrationPolicyModifier : std::uint32_t {
  None = 0,
  ValidationRequired = 1,
  StreamingAllowed = 2,
  AutoDehydrationAllowed = 4,
  AllowFullRestartHydration = 8,
};
enum class StorageProviderPopulationPolicy : std::int32_t { Full = 1, AlwaysFull = 2 };
enum class StorageProviderHardlinkPolicy : std::uint32_t { None = 0, Allowed = 1 };

// Property reads can be made to fail ("StorageProviderSyncRootInfo.<name>").
class STANDIN_API StorageProviderSyncRootInfo {
 public:
  StorageProviderSyncRootInfo();
  StorageProviderSyncRootInfo(std::nullptr_t) noexcept {}
  explicit StorageProviderSyncRootInfo(std::shared_ptr<windows_standin::SyncRootInfoState> state);
  explicit operator bool() const noexcept { return state_ != nullptr; }

  hstring Id() const;
  void Id(const hstring& value) const;
  hstring DisplayNameResource() const;
  void DisplayNameResource(const hstring& value) const;
  hstring IconResource() const;
  void IconResource(const hstring& value) const;
  hstring Version() const;
  void Version(const hstring& value) const;
  StorageProviderInSyncPolicy InSyncPolicy() const;
  void InSyncPolicy(StorageProviderInSyncPolicy value) const;
  StorageProviderHydrationPolicy HydrationPolicy() const;
  void HydrationPolicy(StorageProviderHydrationPolicy value) const;
  StorageProviderHydrationPolicyModifier HydrationPolicyModifier() const;
  void HydrationPolicyModifier(StorageProviderHydrationPolicyModifier value) const;
  StorageProviderPopulationPolicy PopulationPolicy() const;
  void PopulationPolicy(StorageProviderPopulationPolicy value) const;
  StorageProviderHardlinkPolicy HardlinkPolicy() const;
  void HardlinkPolicy(StorageProviderHardlinkPolicy value) const;
  bool AllowPinning() const;
  void AllowPinning(bool value) const;
  Foundation::Uri RecycleBinUri() const;
  void RecycleBinUri(const Foundation::Uri& value) const;
  IStorageFolder Path() const;
  void Path(const IStorageFolder& value) const;

  const windows_standin::SyncRootInfoState& state() const { return *state_; }

 private:
  std::shared_ptr<windows_standin::SyncRootInfoState> state_;
};

// Every call is written to the request record before it can fail.
class STANDIN_API StorageProviderSyncRootManager {
 public:
  // Registers the record (replacing a registration of the same id).
  static void Register(const StorageProviderSyncRootInfo& info);
  // Removes the registration and its registry entry; 0x80070490 when the id
  // has neither.
  static void Unregister(const hstring& id);
  static Foundation::Collections::IVectorView<StorageProviderSyncRootInfo> GetCurrentSyncRoots();
  // The registration of the sync root that is or holds the folder;
  // 0x80070490 (element not found) when there is none.
  static StorageProviderSyncRootInfo GetSyncRootInformationForFolder(const IStorageFolder& folder);
};

}  // namespace winrt::Windows::Storage::Provider
