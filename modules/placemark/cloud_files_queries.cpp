/*
 * Answers read-only questions about Cloud Files paths and sync roots through the cfapi C calls or
 * the WinRT StorageProvider classes. The WinRT queries share sync_root_information, which waits
 * for the folder lookup and then asks the sync root manager. Outcomes meaning not a sync root or
 * not found become False by matching the Win32 code inside the HRESULT; other failures raise.
 */
#include "modules/placemark/cloud_files_queries.h"

#include <cfapi.h>
#include <windows.h>
#include <winrt/Windows.Storage.Provider.h>
#include <winrt/Windows.Storage.h>

#include <algorithm>
#include <initializer_list>

#include "modules/common/async_wait.h"
#include "modules/common/failure_code.h"
#include "modules/placemark/reparse_tag_rules.h"
#include "vantile/win/find_handle.h"

namespace placemark {

using winrt::Windows::Storage::StorageFolder;
using winrt::Windows::Storage::Provider::StorageProviderSyncRootInfo;
using winrt::Windows::Storage::Provider::StorageProviderSyncRootManager;

namespace {

// Compares only the low 16 bits, so 0x80070002 matches ERROR_FILE_NOT_FOUND (2) whatever the
// facility.
bool has_code(HRESULT result, std::initializer_list<DWORD> codes) {
  return std::ranges::find(codes, HRESULT_CODE(result)) != codes.end();
}

// Blocks the calling thread until the folder lookup completes; a failure of either call propagates
// to the caller.
StorageProviderSyncRootInfo sync_root_information(const std::wstring& path) {
  const StorageFolder folder =
      vantile::modules::wait_for_async_result(StorageFolder::GetFolderFromPathAsync(path));
  return StorageProviderSyncRootManager::GetSyncRootInformationForFolder(folder);
}

}  // namespace

std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> get_cloud_files_platform_version() {
  CF_PLATFORM_INFO info{};
  vantile::modules::check_hresult(::CfGetPlatformInfo(&info));
  return {info.BuildNumber, info.RevisionNumber, info.IntegrationNumber};
}

bool is_cf_sync_root_type(const std::wstring& path) {
  // The contents are never read; only whether the call succeeds decides.
  BYTE info[64];
  const HRESULT result =
      ::CfGetSyncRootInfoByPath(path.c_str(), CF_SYNC_ROOT_INFO_BASIC, info, sizeof(info), nullptr);
  if (SUCCEEDED(result)) return true;
  if (has_code(result, {ERROR_CLOUD_FILE_NOT_UNDER_SYNC_ROOT, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND}))
    return false;
  vantile::modules::throw_failure_code(result);
}

bool is_cf_sync_root_type_winrt(const std::wstring& path) {
  try {
    sync_root_information(path);
    return true;
  } catch (const winrt::hresult_error& error) {
    // Unlike the cfapi variant, 1168 means False here and 390 raises.
    if (has_code(error.code(), {ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_NOT_FOUND})) return false;
    throw;
  }
}

std::tuple<std::int32_t, std::uint32_t> get_sync_root_hydration_policy(const std::wstring& root_path) {
  // Returned as the platform's raw integers, e.g. Full as 2, not as HydrationPolicy members.
  const StorageProviderSyncRootInfo info = sync_root_information(root_path);
  const auto modifier = static_cast<std::uint32_t>(info.HydrationPolicyModifier());
  const auto policy = static_cast<std::int32_t>(info.HydrationPolicy());
  return {policy, modifier};
}

bool check_cloud_files_reparse_tag(const std::wstring& path) {
  // The prefix lets FindFirstFileW take paths longer than MAX_PATH.
  const std::wstring long_path = with_long_path_prefix(path);
  WIN32_FIND_DATAW found{};
  // Searching for the path itself returns its own attributes and, for a reparse point, its tag in
  // dwReserved0.
  const vantile::win::UniqueFind search(::FindFirstFileW(long_path.c_str(), &found));
  if (!search) return false;
  return is_cloud_files_placeholder(found.dwFileAttributes, found.dwReserved0);
}

bool poke_connect_sync_root(const std::wstring& path) {
  // Only the end marker: the connection registers no callbacks.
  const CF_CALLBACK_REGISTRATION no_callbacks[] = {CF_CALLBACK_REGISTRATION_END};
  CF_CONNECTION_KEY connection{};
  vantile::modules::check_hresult(
      ::CfConnectSyncRoot(path.c_str(), no_callbacks, nullptr, CF_CONNECT_FLAG_NONE, &connection));
  // Only whether the connection could be made matters.
  ::CfDisconnectSyncRoot(connection);
  return true;
}

}  // namespace placemark
