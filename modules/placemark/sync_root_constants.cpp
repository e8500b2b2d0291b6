/*
 * Defines the registry path, application model id and recycle-bin address that registration
 * writes.
 */
#include "modules/placemark/sync_root_constants.h"

#include "modules/common/store_package_family.h"

#ifndef VANTILE_RECYCLE_BIN_HOST
#error "VANTILE_RECYCLE_BIN_HOST comes from the build setting recycle_bin_host"
#endif

// Two levels, so VANTILE_RECYCLE_BIN_HOST expands to its string literal before L is pasted onto
// it.
#define PLACEMARK_WIDEN_(text) L##text
#define PLACEMARK_WIDEN(text) PLACEMARK_WIDEN_(text)

namespace placemark {

const std::wstring sync_root_manager_key_path =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SyncRootManager";

const std::wstring sync_root_aumid = std::wstring(vantile::modules::kStorePackageFamilyName) + L"!Vantile";

std::wstring recycle_bin_uri() {
  return L"https://" PLACEMARK_WIDEN(VANTILE_RECYCLE_BIN_HOST) L"/deleted_files";
}

}  // namespace placemark
