// The Cloud Files API (cldapi): platform version, sync-root information by
// path and connections to registered sync roots.

#include "cfapi.h"
#include "host_paths.h"
#include "sync_roots.h"
#include "wide_text.h"

using namespace windows_standin;

namespace {

// Enough for any table a provider registers; a table without its end marker
// within it is refused.
constexpr std::size_t kMaxCallbacks = 64;

// Turns the fault that take_call_fault yields for this point into its HRESULT; nullopt when it
// yields none.
std::optional<HRESULT> call_fault(std::wstring_view point) {
  if (auto fault = take_call_fault(point)) return fault->code;
  return std::nullopt;
}

// The host path of an existing file or folder, or the HRESULT of its
// absence.
HRESULT existing_path(LPCWSTR path, std::wstring* resolved) {
  // A null path is an invalid argument; a path host_path cannot map counts as file not found; any
  // state other than directory or file maps through missing_path_error.
  if (!path) return E_INVALIDARG;
  const std::optional<std::wstring> host = host_path(path);
  if (!host) return hresult_from_win32(ERROR_FILE_NOT_FOUND);
  const PathState state = path_state(*host);
  if (state != PathState::directory && state != PathState::file)
    return hresult_from_win32(missing_path_error(state));
  *resolved = *host;
  return S_OK;
}

}  // namespace

extern "C" {

HRESULT CfGetPlatformInfo(CF_PLATFORM_INFO* platform_version) {
  // The fault check comes first, so a test's fault wins even over a null output pointer.
  if (auto code = call_fault(L"CfGetPlatformInfo")) return *code;
  if (!platform_version) return E_INVALIDARG;
  std::lock_guard lock(world_mutex());
  const CloudFilesPlatform& platform = world().cloud_files_platform;
  *platform_version = {platform.build, platform.revision, platform.integration};
  return S_OK;
}

HRESULT CfGetSyncRootInfoByPath(LPCWSTR file_path, CF_SYNC_ROOT_INFO_CLASS info_class,
                                PVOID info_buffer, DWORD info_buffer_length, DWORD* returned_length) {
  // Checks run as fault, info class and buffer, path existence, sync-root membership, then buffer
  // size, so a too-small buffer for a path outside every sync root reports not-under-sync-root.
  if (auto code = call_fault(L"CfGetSyncRootInfoByPath")) return *code;
  if (info_class != CF_SYNC_ROOT_INFO_BASIC || !info_buffer) return E_INVALIDARG;
  std::wstring path;
  if (HRESULT status = existing_path(file_path, &path); FAILED(status)) return status;
  std::wstring root_path;
  {
    std::lock_guard lock(world_mutex());
    const SyncRootRecord* root = sync_root_holding(path);
    if (!root) return hresult_from_win32(ERROR_CLOUD_FILE_NOT_UNDER_SYNC_ROOT);
    // The root path is copied while the lock is held, so the record is not touched after it is
    // released.
    root_path = root->path;
  }
  if (info_buffer_length < sizeof(CF_SYNC_ROOT_BASIC_INFO))
    return hresult_from_win32(ERROR_INSUFFICIENT_BUFFER);
  auto* info = static_cast<CF_SYNC_ROOT_BASIC_INFO*>(info_buffer);
  // Only the root's file id is filled, whether the queried path is the root itself or something
  // inside it.
  info->SyncRootFileId.QuadPart = static_cast<LONGLONG>(file_id(root_path));
  if (returned_length) *returned_length = sizeof(CF_SYNC_ROOT_BASIC_INFO);
  return S_OK;
}

HRESULT CfConnectSyncRoot(LPCWSTR sync_root_path, const CF_CALLBACK_REGISTRATION* callback_table,
                          LPCVOID callback_context, CF_CONNECT_FLAGS connect_flags,
                          CF_CONNECTION_KEY* connection_key) {
  // Counts entries up to the CF_CALLBACK_TYPE_NONE end marker but stops at kMaxCallbacks; a count
  // equal to kMaxCallbacks means no marker was seen and is refused below.
  std::size_t callbacks = 0;
  while (callback_table && callbacks < kMaxCallbacks &&
         callback_table[callbacks].Type != CF_CALLBACK_TYPE_NONE)
    ++callbacks;
  // The call is recorded before any fault or argument check, so failing calls appear in the record
  // too, for example "CfConnectSyncRoot C:\Root callbacks=2 context=none flags=" followed by the
  // flags in hex.
  record_request(L"CfConnectSyncRoot " + std::wstring(sync_root_path ? sync_root_path : L"") +
                 L" callbacks=" + std::to_wstring(callbacks) +
                 L" context=" + (callback_context ? L"set" : L"none") +
                 L" flags=" + hex_text(connect_flags));
  if (auto code = call_fault(L"CfConnectSyncRoot")) return *code;
  if (!callback_table || callbacks == kMaxCallbacks || !connection_key) return E_INVALIDARG;
  std::wstring path;
  if (HRESULT status = existing_path(sync_root_path, &path); FAILED(status)) return status;
  std::lock_guard lock(world_mutex());
  World& w = world();
  const SyncRootRecord* root = sync_root_holding(path);
  // Only the sync root itself takes connections, not a folder inside it.
  if (!root || folder_path(root->path) != folder_path(path))
    return hresult_from_win32(ERROR_CLOUD_FILE_NOT_UNDER_SYNC_ROOT);
  // Keys come from the world's counter, so none repeats until the world is reset; the key maps to
  // the root's path until CfDisconnectSyncRoot erases it.
  const std::int64_t key = w.next_connection_key++;
  w.connections.emplace(key, root->path);
  connection_key->Internal = key;
  return S_OK;
}

HRESULT CfDisconnectSyncRoot(CF_CONNECTION_KEY connection_key) {
  // The path is looked up only to name the connection in the record; an unknown key is recorded in
  // hex instead.
  std::wstring path;
  {
    std::lock_guard lock(world_mutex());
    auto connection = world().connections.find(connection_key.Internal);
    if (connection != world().connections.end()) path = connection->second;
  }
  record_request(L"CfDisconnectSyncRoot " + (path.empty() ? hex_text(connection_key.Internal) : path));
  if (auto code = call_fault(L"CfDisconnectSyncRoot")) return *code;
  std::lock_guard lock(world_mutex());
  // Erasing an unknown or already disconnected key removes nothing, so a second disconnect of the
  // same key gives E_INVALIDARG.
  if (world().connections.erase(connection_key.Internal) == 0) return E_INVALIDARG;
  return S_OK;
}

}  // extern "C"
