#pragma once

// The functions that change the machine's packages. Each deployment request
// is awaited (GIL held) and its result checked before the next one starts,
// so a failed step stops the rest.

#include <cstdint>
#include <string>

namespace quirr {

void install_sparse_package(const std::wstring& package_path, const std::wstring& external_location,
                            bool all_users);
void remove_sparse_package(bool all_users);
void package_register_dev(const std::wstring& manifest_path, const std::wstring& external_location);
void package_remove(const std::wstring& full_name);
std::uint32_t package_activate_app(const std::wstring& app_user_model_id,
                                   const std::wstring& arguments);

}  // namespace quirr
