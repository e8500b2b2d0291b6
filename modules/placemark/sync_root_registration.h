#pragma once

// Registering the client's folder as a sync root, removing a registration
// and listing the current ones.

#include <string>
#include <tuple>
#include <vector>

#include "modules/placemark/hydration_policy.h"

namespace placemark {

// Registers the folder with the platform, then completes the entry the
// platform wrote (Flags, AUMID, CopyHook). A missing folder fails before
// anything is registered; a failure after the platform's registration leaves
// that registration in place.
void register_sync_root(const std::wstring& root_path, const std::wstring& root_display_name,
                        const std::wstring& root_identifier,
                        const std::wstring& root_icon_resource_path,
                        HydrationPolicy hydration_policy);

// Flags gets bit 0x100; AUMID is written when absent, unless the id begins
// with "Test"; an existing AUMID is left as it is.
void set_sync_root_flags_and_aumid(const std::wstring& id);
void set_copy_hook_value(const std::wstring& id);

void unregister_sync_root(const std::wstring& id);

// (Id, folder path, DisplayNameResource) per registration, in the platform's
// order.
std::vector<std::tuple<std::wstring, std::wstring, std::wstring>> get_current_sync_roots();

}  // namespace placemark
