/*
 * Registers and removes the client's sync roots through StorageProviderSyncRootManager and edits
 * the registry entry the platform creates for each id under SyncRootManager. register_sync_root
 * fills a StorageProviderSyncRootInfo, resolves the folder, registers, and only then opens the
 * entry by id to add Flags, AUMID and CopyHook, so the two setters need the entry to exist.
 * Listing asks the platform, not the registry.
 */
#include "modules/placemark/sync_root_registration.h"

#include <windows.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Storage.Provider.h>
#include <winrt/Windows.Storage.h>

#include "modules/common/async_wait.h"
#include "modules/common/failure_code.h"
#include "modules/placemark/registry_keys.h"
#include "modules/placemark/sync_root_constants.h"

namespace placemark {

using vantile::modules::check_win32;
using winrt::Windows::Foundation::Uri;
using winrt::Windows::Storage::IStorageItem;
using winrt::Windows::Storage::StorageFolder;
using namespace winrt::Windows::Storage::Provider;

namespace {

// The entry key is named by the sync root id itself, so an id with a backslash names a deeper key.
std::wstring entry_key_path(const std::wstring& id) { return sync_root_manager_key_path + L"\\" + id; }

}  // namespace

void register_sync_root(const std::wstring& root_path, const std::wstring& root_display_name,
                        const std::wstring& root_identifier,
                        const std::wstring& root_icon_resource_path,
                        HydrationPolicy hydration_policy) {
  StorageProviderSyncRootInfo info;
  info.Id(root_identifier);
  info.DisplayNameResource(root_display_name);
  info.IconResource(root_icon_resource_path);
  info.Version(L"1.0");
  info.InSyncPolicy(StorageProviderInSyncPolicy::Default);
  // FULL maps to Full and PROGRESSIVE to Progressive; any other value also maps to Full.
  info.HydrationPolicy(hydration_policy == HydrationPolicy::PROGRESSIVE
                           ? StorageProviderHydrationPolicy::Progressive
                           : StorageProviderHydrationPolicy::Full);
  info.HydrationPolicyModifier(StorageProviderHydrationPolicyModifier::AllowFullRestartHydration);
  info.PopulationPolicy(StorageProviderPopulationPolicy::AlwaysFull);
  info.HardlinkPolicy(StorageProviderHardlinkPolicy::Allowed);
  info.AllowPinning(false);
  info.RecycleBinUri(Uri(recycle_bin_uri()));

  const StorageFolder folder =
      vantile::modules::wait_for_async_result(StorageFolder::GetFolderFromPathAsync(root_path));
  // Path takes a StorageFolder, so root_path must name an existing folder.
  info.Path(folder);

  // Register creates the entry that the two setters below open; before it their open_key_64 would
  // raise.
  StorageProviderSyncRootManager::Register(info);
  set_sync_root_flags_and_aumid(root_identifier);
  set_copy_hook_value(root_identifier);
}

void set_sync_root_flags_and_aumid(const std::wstring& id) {
  UniqueKey entry = open_key_64(HKEY_LOCAL_MACHINE, entry_key_path(id), KEY_QUERY_VALUE | KEY_SET_VALUE);

  DWORD flags = 0;
  DWORD flags_size = sizeof(flags);
  // RRF_RT_REG_DWORD makes a Flags value of another type, or a missing one, raise instead of being
  // misread.
  check_win32(::RegGetValueW(entry.get(), nullptr, L"Flags", RRF_RT_REG_DWORD, nullptr, &flags, &flags_size));
  // Platform bits are kept, e.g. 0x2 becomes 0x102; a second call changes nothing.
  flags |= kClientSyncRootFlag;
  check_win32(::RegSetValueExW(entry.get(), L"Flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&flags),
                               flags_size));

  // 1024 bytes on Windows: 511 characters and the terminator.
  wchar_t aumid[512] = {};
  // An AUMID longer than the buffer returns ERROR_MORE_DATA, which check_win32 raises.
  DWORD aumid_size = sizeof(aumid);
  const LSTATUS status =
      ::RegGetValueW(entry.get(), nullptr, L"AUMID", RRF_RT_REG_SZ, nullptr, aumid, &aumid_size);
  if (status == ERROR_FILE_NOT_FOUND) {
    // Test registrations run without the client's package.
    if (!id.starts_with(L"Test")) set_text_value(entry.get(), L"AUMID", sync_root_aumid);
  } else {
    check_win32(status);
  }
  close_key(std::move(entry));
}

void set_copy_hook_value(const std::wstring& id) {
  UniqueKey entry = open_key_64(HKEY_LOCAL_MACHINE, entry_key_path(id), KEY_SET_VALUE);
  // Overwrites any CopyHook value with the class id each time.
  set_text_value(entry.get(), L"CopyHook", kCopyHookClassId);
  close_key(std::move(entry));
}

void unregister_sync_root(const std::wstring& id) { StorageProviderSyncRootManager::Unregister(id); }

std::vector<std::tuple<std::wstring, std::wstring, std::wstring>> get_current_sync_roots() {
  std::vector<std::tuple<std::wstring, std::wstring, std::wstring>> roots;
  for (const StorageProviderSyncRootInfo& info : StorageProviderSyncRootManager::GetCurrentSyncRoots()) {
    std::wstring id = info.Id();
    // Path() is a StorageFolder; its IStorageItem view supplies the folder's full path.
    std::wstring path = info.Path().as<IStorageItem>().Path();
    roots.emplace_back(std::move(id), std::move(path), info.DisplayNameResource());
  }
  return roots;
}

}  // namespace placemark
