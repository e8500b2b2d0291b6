#pragma once

// The read-only queries: which packages the current user (or the machine)
// has, a process's package identity and the default package volume.

#include <cstdint>
#include <string>
#include <vector>

#include "modules/quirr/package_records.h"

namespace quirr {

std::vector<PackageInfo> get_packages_by_family_name(const std::wstring& family_name);
std::vector<PackageInfo> get_packages_for_user();
bool is_sparse_package_installed();
bool out_of_store_packaged_vantile_is_installed();
std::wstring get_centennial_vantile_package_full_name(bool all_users);
std::wstring get_vantile_oem_package_full_name();
std::wstring get_package_full_name_for_pid(std::uint32_t pid);
std::wstring get_default_package_volume();

}  // namespace quirr
