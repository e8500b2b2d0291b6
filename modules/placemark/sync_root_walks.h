#pragma once

// Walks over the sync-root entries under the SyncRootManager key: the
// client's registrations of one account, other users' registrations of the
// same folder, and the folder recorded for each entry's user.

#include <windows.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace placemark {

// Entries beyond this index are never visited.
inline constexpr DWORD kMaxSyncRootEntries = 100;

// Calls the predicate with the open SyncRootManager key and each subkey name
// in index order; a true answer ends the walk. An index that cannot be read
// is skipped. Opening or closing the key, and the predicate, may raise.
using SyncRootKeyPredicate = std::function<bool(HKEY manager_key, const std::wstring& id)>;
void for_each_sync_root_key(const SyncRootKeyPredicate& predicate);

// Whether any REG_SZ value of the entry's UserSyncRoots subkey holds exactly
// this path. A missing subkey raises.
bool user_sync_roots_contains_path(HKEY manager_key, const std::wstring& id, const std::wstring& path);

void unregister_all_cloud_files_roots(const std::wstring& usersid, const std::wstring& account_id,
                                      bool include_mounted_account_roots);

bool has_multiple_sync_root_owners(const std::wstring& root_path, const std::wstring& usersid,
                                   bool include_mounted_account_roots);

// (id, the folder recorded under the id's user part, or the registry status
// of that read as decimal text). An entry without UserSyncRoots raises.
std::vector<std::tuple<std::wstring, std::wstring>> get_sync_roots_from_registry();

}  // namespace placemark
