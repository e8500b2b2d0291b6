#pragma once

// The package families and the registry key the module works with.

#include "modules/common/store_package_family.h"

namespace quirr {

// The client's store package and its sparse package.
using vantile::modules::kStorePackageFamilyName;
// The client's desktop-bridge ("Centennial") package.
inline constexpr const wchar_t* kCentennialPackageFamilyName = L"VantileInc.Vantile_rd3k9wq2tlm5e";
// The promotional app that device makers preload.
inline constexpr const wchar_t* kOemPackageFamilyName = L"7D5F20AC.VantileOEM_rd3k9wq2tlm5e";

// Under HKEY_LOCAL_MACHINE, 32-bit view.
inline constexpr const wchar_t* kInstallFlagsKeyPath = L"SOFTWARE\\Vantile\\InstallFlags";

}  // namespace quirr
