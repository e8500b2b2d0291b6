#pragma once

// Questions to the Cloud Files platform about its version, paths and
// registered sync roots. None of them changes anything.

#include <cstdint>
#include <string>
#include <tuple>

namespace placemark {

// (build number, revision number, integration number).
std::tuple<std::uint32_t, std::uint32_t, std::uint32_t> get_cloud_files_platform_version();

// False for a path outside every sync root or missing (codes 390, 2, 3).
bool is_cf_sync_root_type(const std::wstring& path);
// The same through the runtime: False for codes 2, 3 and 1168.
bool is_cf_sync_root_type_winrt(const std::wstring& path);

// (hydration policy, modifier) as the platform numbers them.
std::tuple<std::int32_t, std::uint32_t> get_sync_root_hydration_policy(const std::wstring& root_path);

// Never raises: a failed search is False.
bool check_cloud_files_reparse_tag(const std::wstring& path);

// Connects to the sync root and disconnects at once; True, or raises.
bool poke_connect_sync_root(const std::wstring& path);

}  // namespace placemark
