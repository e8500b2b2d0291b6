// Windows.Storage.Provider: sync-root records and their registration.

#include <algorithm>

#include "registry_store.h"
#include "sync_roots.h"
#include "wide_text.h"

using namespace windows_standin;

namespace windows_standin {

namespace {

constexpr HRESULT kElementNotFound = static_cast<HRESULT>(0x80070490);

// Registry path of a registration's entry, e.g. id X gives kSyncRootManagerPath followed by a
// backslash and X.
std::wstring entry_path(const std::wstring& id) {
  return std::wstring(kSyncRootManagerPath) + L"\\" + id;
}

// Encodes a DWORD as four little-endian bytes, the REG_DWORD layout; e.g. 0x00000102 becomes 02 01
// 00 00.
std::vector<std::uint8_t> dword_bytes(DWORD value) {
  return {static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
          static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
}

// Encodes text as UTF-16 bytes plus a two-byte terminator, the REG_SZ layout.
std::vector<std::uint8_t> text_bytes(const std::wstring& text) {
  std::vector<std::uint8_t> bytes = utf16_bytes(text);
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

}  // namespace

// Keeps at most one record per id: an earlier record with the same id is dropped before the new
// one goes at the end, so registering again moves it last.
void add_sync_root(const SyncRootRecord& record) {
  World& w = world();
  std::erase_if(w.sync_roots, [&](const SyncRootRecord& r) { return r.id == record.id; });
  w.sync_roots.push_back(record);

  // Creates the manager key if needed; an existing entry keeps its security, while a new one
  // inherits from the manager key.
  RegistryKey& manager = w.registry.create(RegistryView::view64, kSyncRootManagerPath);
  RegistryKey* entry = manager.find_subkey(record.id);
  if (!entry) entry = &manager.add_subkey(record.id, inherited_security(manager.security));
  // The registering user may change the entry's values.
  const AccessEntry user_access{true, 0, KEY_ALL_ACCESS, w.caller.user_sid};
  // The user's KEY_ALL_ACCESS allow entry is added only when no matching one exists, so repeated
  // registration adds no duplicates.
  if (std::ranges::none_of(entry->security.entries, [&](const AccessEntry& e) {
        return e.allow && e.sid == user_access.sid && e.mask == user_access.mask;
      }))
    entry->security.entries.push_back(user_access);
  // Flags come from the world setting, not from the record, and overwrite any earlier value.
  entry->set_value(L"Flags", REG_DWORD, dword_bytes(w.sync_root_flags));
  RegistryKey& user_roots = w.registry.create(RegistryView::view64, entry_path(record.id) + L"\\UserSyncRoots");
  // The value is named by the caller's SID and holds the folder path, so each user registering the
  // same id keeps a separate path.
  user_roots.set_value(w.caller.user_sid, REG_SZ, text_bytes(record.path));
}

}  // namespace windows_standin

namespace winrt::Windows::Storage::Provider {

namespace {

// Builds a fresh info object from a stored record; a registered root always has a folder, and the
// recycle bin URI counts as set only when non-empty. Its settings start empty.
std::shared_ptr<SyncRootInfoState> info_state_of(const SyncRootRecord& record) {
  auto state = std::make_shared<SyncRootInfoState>();
  state->record = record;
  state->has_folder = true;
  state->has_recycle_bin_uri = !record.recycle_bin_uri.empty();
  return state;
}

std::wstring number(std::int64_t value) { return std::to_wstring(value); }

}  // namespace

// A default info has no folder, so Register rejects it until Path is set.
StorageProviderSyncRootInfo::StorageProviderSyncRootInfo()
    : state_(std::make_shared<SyncRootInfoState>()) {}

StorageProviderSyncRootInfo::StorageProviderSyncRootInfo(std::shared_ptr<SyncRootInfoState> state)
    : state_(std::move(state)) {}

// Every property getter passes a fail point named after the class and property; setters have none.
#define STANDIN_PROPERTY_READ(name) fail_point(L"StorageProviderSyncRootInfo." #name)

hstring StorageProviderSyncRootInfo::Id() const {
  STANDIN_PROPERTY_READ(Id);
  return state_->record.id;
}
// Setters are const because they write through the shared state, which every copy of this info
// object also sees.
void StorageProviderSyncRootInfo::Id(const hstring& value) const {
  state_->record.id = value;
  // Each setter also logs the name and text value into settings, which Register puts into its
  // request record.
  state_->settings.set(L"Id", value);
}

hstring StorageProviderSyncRootInfo::DisplayNameResource() const {
  STANDIN_PROPERTY_READ(DisplayNameResource);
  return state_->record.display_name;
}
void StorageProviderSyncRootInfo::DisplayNameResource(const hstring& value) const {
  state_->record.display_name = value;
  state_->settings.set(L"DisplayNameResource", value);
}

hstring StorageProviderSyncRootInfo::IconResource() const {
  STANDIN_PROPERTY_READ(IconResource);
  return state_->record.icon;
}
void StorageProviderSyncRootInfo::IconResource(const hstring& value) const {
  state_->record.icon = value;
  state_->settings.set(L"IconResource", value);
}

hstring StorageProviderSyncRootInfo::Version() const {
  STANDIN_PROPERTY_READ(Version);
  return state_->record.version;
}
void StorageProviderSyncRootInfo::Version(const hstring& value) const {
  state_->record.version = value;
  state_->settings.set(L"Version", value);
}

StorageProviderInSyncPolicy StorageProviderSyncRootInfo::InSyncPolicy() const {
  STANDIN_PROPERTY_READ(InSyncPolicy);
  return static_cast<StorageProviderInSyncPolicy>(state_->record.in_sync_policy);
}
// Enum values are kept as integers in the record and logged as decimal text.
void StorageProviderSyncRootInfo::InSyncPolicy(StorageProviderInSyncPolicy value) const {
  state_->record.in_sync_policy = static_cast<std::int32_t>(value);
  state_->settings.set(L"InSyncPolicy", number(static_cast<std::uint32_t>(value)));
}

StorageProviderHydrationPolicy StorageProviderSyncRootInfo::HydrationPolicy() const {
  STANDIN_PROPERTY_READ(HydrationPolicy);
  return static_cast<StorageProviderHydrationPolicy>(state_->record.hydration_policy);
}
void StorageProviderSyncRootInfo::HydrationPolicy(StorageProviderHydrationPolicy value) const {
  state_->record.hydration_policy = static_cast<std::int32_t>(value);
  state_->settings.set(L"HydrationPolicy", number(static_cast<std::int32_t>(value)));
}

StorageProviderHydrationPolicyModifier StorageProviderSyncRootInfo::HydrationPolicyModifier() const {
  STANDIN_PROPERTY_READ(HydrationPolicyModifier);
  return static_cast<StorageProviderHydrationPolicyModifier>(state_->record.hydration_policy_modifier);
}
void StorageProviderSyncRootInfo::HydrationPolicyModifier(StorageProviderHydrationPolicyModifier value) const {
  state_->record.hydration_policy_modifier = static_cast<std::uint32_t>(value);
  state_->settings.set(L"HydrationPolicyModifier", number(static_cast<std::uint32_t>(value)));
}

StorageProviderPopulationPolicy StorageProviderSyncRootInfo::PopulationPolicy() const {
  STANDIN_PROPERTY_READ(PopulationPolicy);
  return static_cast<StorageProviderPopulationPolicy>(state_->record.population_policy);
}
void StorageProviderSyncRootInfo::PopulationPolicy(StorageProviderPopulationPolicy value) const {
  state_->record.population_policy = static_cast<std::int32_t>(value);
  state_->settings.set(L"PopulationPolicy", number(static_cast<std::int32_t>(value)));
}

StorageProviderHardlinkPolicy StorageProviderSyncRootInfo::HardlinkPolicy() const {
  STANDIN_PROPERTY_READ(HardlinkPolicy);
  return static_cast<StorageProviderHardlinkPolicy>(state_->record.hardlink_policy);
}
void StorageProviderSyncRootInfo::HardlinkPolicy(StorageProviderHardlinkPolicy value) const {
  state_->record.hardlink_policy = static_cast<std::uint32_t>(value);
  state_->settings.set(L"HardlinkPolicy", number(static_cast<std::uint32_t>(value)));
}

bool StorageProviderSyncRootInfo::AllowPinning() const {
  STANDIN_PROPERTY_READ(AllowPinning);
  return state_->record.allow_pinning;
}
void StorageProviderSyncRootInfo::AllowPinning(bool value) const {
  state_->record.allow_pinning = value;
  state_->settings.set(L"AllowPinning", value ? L"true" : L"false");
}

Foundation::Uri StorageProviderSyncRootInfo::RecycleBinUri() const {
  STANDIN_PROPERTY_READ(RecycleBinUri);
  // Reading an unset recycle bin URI throws kElementNotFound rather than returning an empty URI.
  if (!state_->has_recycle_bin_uri) throw_projection_error(kElementNotFound);
  return Foundation::Uri(state_->record.recycle_bin_uri);
}
void StorageProviderSyncRootInfo::RecycleBinUri(const Foundation::Uri& value) const {
  state_->record.recycle_bin_uri = value.AbsoluteUri();
  state_->has_recycle_bin_uri = true;
  state_->settings.set(L"RecycleBinUri", value.AbsoluteUri());
}

IStorageFolder StorageProviderSyncRootInfo::Path() const {
  STANDIN_PROPERTY_READ(Path);
  // A null folder stands for an unset path; otherwise a new folder object is made from the stored
  // path text on each read.
  if (!state_->has_folder) return IStorageFolder(nullptr);
  return IStorageFolder(std::make_shared<const hstring>(state_->record.path));
}
void StorageProviderSyncRootInfo::Path(const IStorageFolder& value) const {
  // The folder's path, read without the item interface's fault point: this
  // is the runtime looking at its own object.
  state_->record.path = value ? value.as<IStorageItem>().standin_path() : L"";
  state_->has_folder = static_cast<bool>(value);
  state_->settings.set(L"Path", state_->record.path);
}

#undef STANDIN_PROPERTY_READ

void StorageProviderSyncRootManager::Register(const StorageProviderSyncRootInfo& info) {
  const std::wstring point = L"StorageProviderSyncRootManager.Register";
  // The request is recorded with all settings before the fail point and the argument checks, so a
  // rejected registration still appears in the record.
  record_request(point + L" " + info.state().settings.describe());
  fail_point(point);
  const SyncRootRecord& record = info.state().record;
  // An empty id, an id with a backslash, which would split the registry path, or an unset folder
  // throws E_INVALIDARG.
  if (record.id.empty() || record.id.find(L'\\') != std::wstring::npos || !info.state().has_folder)
    throw_projection_error(E_INVALIDARG);
  // add_sync_root needs the world lock held; it is taken only after validation.
  std::lock_guard lock(world_mutex());
  add_sync_root(record);
}

void StorageProviderSyncRootManager::Unregister(const hstring& id) {
  const std::wstring point = L"StorageProviderSyncRootManager.Unregister";
  record_request(point + L" " + id);
  fail_point(point, id);
  std::lock_guard lock(world_mutex());
  World& w = world();
  // Unregistering succeeds when either the record or its registry entry was present; only when
  // neither existed does it throw kElementNotFound.
  const auto removed =
      std::erase_if(w.sync_roots, [&](const SyncRootRecord& r) { return r.id == id; });
  // An empty id is kept from reaching registry.remove, where the path would end in a bare
  // backslash.
  const bool entry_removed =
      !id.empty() && w.registry.remove(RegistryView::view64, std::wstring(kSyncRootManagerPath) + L"\\" + id);
  if (removed == 0 && !entry_removed) throw_projection_error(kElementNotFound);
}

Foundation::Collections::IVectorView<StorageProviderSyncRootInfo>
StorageProviderSyncRootManager::GetCurrentSyncRoots() {
  fail_point(L"StorageProviderSyncRootManager.GetCurrentSyncRoots");
  auto items = std::make_shared<std::vector<StorageProviderSyncRootInfo>>();
  std::lock_guard lock(world_mutex());
  // Each call returns fresh info objects, so changing one does not alter the stored registration.
  for (const SyncRootRecord& record : world().sync_roots)
    items->emplace_back(info_state_of(record));
  return Foundation::Collections::IVectorView<StorageProviderSyncRootInfo>(std::move(items));
}

StorageProviderSyncRootInfo StorageProviderSyncRootManager::GetSyncRootInformationForFolder(
    const IStorageFolder& folder) {
  fail_point(L"StorageProviderSyncRootManager.GetSyncRootInformationForFolder");
  // A null folder throws E_INVALIDARG; the path is read without the item interface's fail point.
  if (!folder) throw_projection_error(E_INVALIDARG);
  const std::wstring path = folder.as<IStorageItem>().standin_path();
  std::lock_guard lock(world_mutex());
  // sync_root_holding picks the registration for the path under the world lock; none found throws
  // kElementNotFound.
  const SyncRootRecord* record = sync_root_holding(path);
  if (!record) throw_projection_error(kElementNotFound);
  return StorageProviderSyncRootInfo(info_state_of(*record));
}

}  // namespace winrt::Windows::Storage::Provider
