#pragma once

// The registry location of the sync-root entries and the values the module
// writes into them.

#include <cstdint>
#include <string>

namespace placemark {

// Under HKEY_LOCAL_MACHINE, always in the 64-bit view. Created when the
// library is loaded, destroyed when it is unloaded.
extern const std::wstring sync_root_manager_key_path;

// The client's application user model id: its store package family followed
// by "!Vantile".
extern const std::wstring sync_root_aumid;

// The class id of the client's copy-hook shell extension.
inline constexpr const wchar_t* kCopyHookClassId = L"{A3E7C5D1-2B94-4F60-8D1E-C47B09A2E356}";

// The bit the client adds to the Flags value the platform wrote.
inline constexpr std::uint32_t kClientSyncRootFlag = 0x100;

// "https://" + the build setting recycle_bin_host + "/deleted_files".
std::wstring recycle_bin_uri();

}  // namespace placemark
