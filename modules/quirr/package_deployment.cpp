/*
 * Installs, provisions, registers and removes packages through PackageManager, and activates apps
 * through the activation manager. Each call builds its own manager and waits on every deployment
 * step through check_deployment_result, so the steps run in order and the first failure raises and
 * stops the rest. An all-users install stages the package, provisions its family and then adds it
 * for the caller unless the caller is LocalSystem.
 */
#include "modules/quirr/package_deployment.h"

#include <shobjidl.h>
#include <windows.h>
#include <winrt/Windows.Foundation.h>
#include <winrt/Windows.Management.Deployment.h>

#include <vector>

#include "modules/common/failure_code.h"
#include "modules/quirr/async_wait.h"
#include "modules/quirr/package_families.h"
#include "vantile/win/unique_handle.h"

namespace quirr {

using winrt::Windows::ApplicationModel::Package;
using winrt::Windows::Foundation::Uri;
using winrt::Windows::Management::Deployment::AddPackageOptions;
using winrt::Windows::Management::Deployment::PackageManager;
using winrt::Windows::Management::Deployment::RegisterPackageOptions;
using winrt::Windows::Management::Deployment::RemovalOptions;
using winrt::Windows::Management::Deployment::StagePackageOptions;

namespace {

// Asks once for the size of the TokenUser data, a call that must fail with
// ERROR_INSUFFICIENT_BUFFER, then reads the data into a buffer of that size; any other outcome of
// either call raises.
bool is_running_as_local_system() {
  HANDLE raw_token = nullptr;
  vantile::modules::check_bool(::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw_token));
  vantile::win::UniqueHandle token(raw_token);
  DWORD size = 0;
  if (::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size) ||
      ::GetLastError() != ERROR_INSUFFICIENT_BUFFER)
    vantile::modules::throw_last_error();
  std::vector<BYTE> buffer(size);
  vantile::modules::check_bool(::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size));
  const auto* user = reinterpret_cast<const TOKEN_USER*>(buffer.data());
  return ::IsWellKnownSid(user->User.Sid, WinLocalSystemSid) != FALSE;
}

}  // namespace

void install_sparse_package(const std::wstring& package_path, const std::wstring& external_location,
                            bool all_users) {
  PackageManager manager;
  const Uri package_uri(package_path);
  const Uri external_uri(external_location);

  // The same add options serve the per-user path and, after staging and provisioning, the final
  // add for the caller.
  AddPackageOptions add_options;
  add_options.ExternalLocationUri(external_uri);
  add_options.ForceUpdateFromAnyVersion(true);
  add_options.ForceAppShutdown(true);

  if (!all_users) {
    // Deferral is set only here, so the add at the end of the all-users path is not deferred.
    add_options.DeferRegistrationWhenPackagesAreInUse(true);
    check_deployment_result(manager.AddPackageByUriAsync(package_uri, add_options));
    return;
  }

  StagePackageOptions stage_options;
  stage_options.ExternalLocationUri(external_uri);
  stage_options.ForceUpdateFromAnyVersion(true);
  check_deployment_result(manager.StagePackageByUriAsync(package_uri, stage_options));
  // Provisioning names the family by kStorePackageFamilyName, not by the staged package's path.
  check_deployment_result(manager.ProvisionPackageForAllUsersAsync(kStorePackageFamilyName));
  // LocalSystem has no use for the package itself: staged and provisioned,
  // every user gets it at their next sign-in.
  if (is_running_as_local_system()) return;
  check_deployment_result(manager.AddPackageByUriAsync(package_uri, add_options));
}

void remove_sparse_package(bool all_users) {
  PackageManager manager;
  RemovalOptions removal_options = RemovalOptions::None;
  if (all_users) {
    // Deprovisioning comes first, then each installed package of the family is removed in turn;
    // when none is found, nothing is removed and nothing raises.
    check_deployment_result(manager.DeprovisionPackageForAllUsersAsync(kStorePackageFamilyName));
    removal_options = RemovalOptions::RemoveForAllUsers;
  }
  for (const Package& package : manager.FindPackagesForUser(L"", kStorePackageFamilyName))
    check_deployment_result(manager.RemovePackageAsync(package.Id().FullName(), removal_options));
}

void package_register_dev(const std::wstring& manifest_path, const std::wstring& external_location) {
  PackageManager manager;
  const Uri manifest_uri(manifest_path);
  RegisterPackageOptions options;
  options.DeveloperMode(true);
  options.ForceUpdateFromAnyVersion(true);
  options.ForceAppShutdown(true);
  // An empty external location leaves the option unset.
  if (!external_location.empty()) options.ExternalLocationUri(Uri(external_location));
  check_deployment_result(manager.RegisterPackageByUriAsync(manifest_uri, options));
}

void package_remove(const std::wstring& full_name) {
  PackageManager manager;
  check_deployment_result(manager.RemovePackageAsync(full_name));
}

std::uint32_t package_activate_app(const std::wstring& app_user_model_id,
                                   const std::wstring& arguments) {
  // The activation manager is created in process; the id returned is that of the activated app's
  // process, and a failing HRESULT raises.
  const auto manager = winrt::create_instance<IApplicationActivationManager>(
      CLSID_ApplicationActivationManager, CLSCTX_INPROC_SERVER);
  DWORD process_id = 0;
  vantile::modules::check_hresult(
      manager->ActivateApplication(app_user_model_id.c_str(), arguments.c_str(), AO_NONE, &process_id));
  return process_id;
}

}  // namespace quirr
