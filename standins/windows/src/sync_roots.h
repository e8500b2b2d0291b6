#pragma once

// The Cloud Files platform's registrations, shared by the sync-root manager
// and the Cloud Files calls.

#include <string>

#include "winrt/Windows.Storage.Provider.h"
#include "world.h"

namespace windows_standin {

// What a StorageProviderSyncRootInfo object holds.
struct SyncRootInfoState {
  SyncRootRecord record;
  bool has_folder = false;
  bool has_recycle_bin_uri = false;
  OptionSettings settings;  // what was set, in order, for the request record
};

inline HRESULT hresult_from_win32(DWORD code) {
  return static_cast<HRESULT>(0x80070000u | (code & 0xFFFFu));
}

// Adds or replaces the registration and writes its registry entry as the
// platform does. Call with the world locked.
void add_sync_root(const SyncRootRecord& record);

}  // namespace windows_standin
