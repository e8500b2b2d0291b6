/*
 * Walks the subkeys of SyncRootManager, one per sync root id, to find the client's roots by id and
 * by the paths under UserSyncRoots. for_each_sync_root_key hands each id and the open manager key
 * to a predicate that ends the walk by returning true; the three queries differ only in their
 * predicates.
 */
#include "modules/placemark/sync_root_walks.h"

#include <iterator>
#include <string_view>

#include "modules/placemark/registry_keys.h"
#include "modules/placemark/sync_root_constants.h"
#include "modules/placemark/sync_root_id.h"
#include "modules/placemark/sync_root_registration.h"

namespace placemark {

namespace {

// Registry key names have at most 255 characters.
constexpr DWORD kKeyNameCapacity = 256;
constexpr DWORD kValueNameCapacity = 512;
// 1024 bytes on Windows.
constexpr DWORD kValueDataCharacters = 512;

UniqueKey open_user_sync_roots(HKEY manager_key, const std::wstring& id) {
  return open_key_64(manager_key, id + L"\\UserSyncRoots", KEY_READ);
}

}  // namespace

void for_each_sync_root_key(const SyncRootKeyPredicate& predicate) {
  UniqueKey manager = open_key_64(HKEY_LOCAL_MACHINE, sync_root_manager_key_path, KEY_READ);
  for (DWORD index = 0; index < kMaxSyncRootEntries; ++index) {
    wchar_t name[kKeyNameCapacity] = {};
    // In characters; on success it holds the name's length without the terminator, so the id is
    // copied exactly.
    DWORD name_size = kKeyNameCapacity;
    const LSTATUS status =
        ::RegEnumKeyExW(manager.get(), index, name, &name_size, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    // Other failures, such as a name too long for the buffer, skip that index and the walk goes
    // on.
    if (status != ERROR_SUCCESS) continue;
    if (predicate(manager.get(), std::wstring(name, name_size))) break;
  }
  close_key(std::move(manager));
}

bool user_sync_roots_contains_path(HKEY manager_key, const std::wstring& id, const std::wstring& path) {
  UniqueKey user_roots = open_user_sync_roots(manager_key, id);
  // Once true it stays true; the match is exact and case-sensitive.
  bool found = false;
  for (DWORD index = 0; index < kMaxSyncRootEntries; ++index) {
    wchar_t name[kValueNameCapacity];
    DWORD name_size = kValueNameCapacity;
    wchar_t data[kValueDataCharacters] = {};
    DWORD data_size = sizeof(data);
    DWORD type = REG_NONE;
    const LSTATUS status = ::RegEnumValueW(user_roots.get(), index, name, &name_size, nullptr, &type,
                                           reinterpret_cast<LPBYTE>(data), &data_size);
    if (status == ERROR_NO_MORE_ITEMS) break;
    if (status != ERROR_SUCCESS || type != REG_SZ) continue;
    // data_size counts bytes: C:\Root stored with its null is 16 bytes, 8 characters, cut to 7;
    // without a null the view stays whole.
    std::wstring_view text(data, data_size / sizeof(wchar_t));
    text = text.substr(0, text.find(L'\0'));
    // Every value is read, a match or not.
    if (text == path) found = true;
  }
  close_key(std::move(user_roots));
  return found;
}

void unregister_all_cloud_files_roots(const std::wstring& usersid, const std::wstring& account_id,
                                      bool include_mounted_account_roots) {
  // Unregistering removes the entry, which moves the entries after it one
  // index down; doing it during the walk would skip the entry that moves
  // into the freed index. So the walk only collects.
  std::vector<std::wstring> matching;
  // Only Plain ids are collected, so personal, business and, with the flag set, mounted roots are
  // never unregistered.
  for_each_sync_root_key([&](HKEY, const std::wstring& id) {
    if (classify_sync_root_id(id, include_mounted_account_roots) == SyncRootIdKind::Plain &&
        sync_root_id_contains_token(id, usersid) && sync_root_id_contains_token(id, account_id))
      matching.push_back(id);
    return false;
  });
  // A failure ends the call; the registrations removed before it stay removed.
  for (const std::wstring& id : matching) unregister_sync_root(id);
}

bool has_multiple_sync_root_owners(const std::wstring& root_path, const std::wstring& usersid,
                                   bool include_mounted_account_roots) {
  bool found = false;
  for_each_sync_root_key([&](HKEY manager_key, const std::wstring& id) {
    // Skips non-client ids and plain ones; only suffixed roots can have another owner.
    if (classify_sync_root_id(id, include_mounted_account_roots) != SyncRootIdKind::Suffixed) return false;
    // Exact equality, unlike the token match: user part S-1-5-21-11045 is still checked for
    // usersid S-1-5-21-1104.
    if (sync_root_id_user_part(id) == usersid) return false;
    // Returning found stops the walk at the first other owner that lists root_path.
    found = user_sync_roots_contains_path(manager_key, id, root_path);
    return found;
  });
  return found;
}

std::vector<std::tuple<std::wstring, std::wstring>> get_sync_roots_from_registry() {
  std::vector<std::tuple<std::wstring, std::wstring>> rows;
  for_each_sync_root_key([&](HKEY manager_key, const std::wstring& id) {
    // Every entry is opened, the client's or not; one without UserSyncRoots raises and ends the
    // listing.
    UniqueKey user_roots = open_user_sync_roots(manager_key, id);
    const std::wstring user_part(sync_root_id_user_part(id));
    wchar_t value[kValueDataCharacters] = {};
    DWORD value_size = sizeof(value);
    // Reads the value named by the id's user part, e.g. S-1-5 for x!S-1-5!personal.
    const LSTATUS status = ::RegGetValueW(user_roots.get(), nullptr, user_part.c_str(), RRF_RT_REG_SZ,
                                          nullptr, value, &value_size);
    // A failed read puts the status as text in place of the path, e.g. 2 for a missing value.
    rows.emplace_back(id, status == ERROR_SUCCESS ? std::wstring(value) : std::to_wstring(status));
    close_key(std::move(user_roots));
    return false;
  });
  return rows;
}

}  // namespace placemark
