// The package manager: queries, deployment requests and their results.

#include <algorithm>

#include "async_completion.h"
#include "wide_text.h"
#include "winrt/Windows.Management.Deployment.h"
#include "world.h"

using namespace windows_standin;

namespace windows_standin {

// Settings keep call order. Setting the same name twice appends a second entry rather than
// replacing the first.
void OptionSettings::set(std::wstring name, std::wstring value) {
  settings_.emplace_back(std::move(name), std::move(value));
}

// For example, set(A, 1) then set(B, 2) gives "{A=1, B=2}", and no settings gives "{}". Checking
// size > 1 adds the separator only after the opening brace has something following it.
std::wstring OptionSettings::describe() const {
  std::wstring text = L"{";
  for (const auto& [name, value] : settings_)
    text += (text.size() > 1 ? L", " : L"") + name + L"=" + value;
  return text + L"}";
}

}  // namespace windows_standin

namespace winrt::Windows::Management::Deployment {

namespace {

using Foundation::Uri;

// The ExtendedErrorCode of a removal whose full name is unknown.
constexpr HRESULT kPackageNotFound = static_cast<HRESULT>(0x80073CF1);

// An empty string is shown as "" so that empty arguments stay visible in the recorded request.
std::wstring shown(const hstring& text) { return text.empty() ? L"\"\"" : text; }
std::wstring shown(bool value) { return value ? L"true" : L"false"; }

std::wstring removal_options_text(RemovalOptions options) {
  switch (options) {
    case RemovalOptions::None:
      return L"None";
    case RemovalOptions::RemoveForAllUsers:
      return L"RemoveForAllUsers";
    default:
      // Combined or unknown flag values are shown as hex.
      return hex_text(static_cast<std::uint32_t>(options));
  }
}

// Records the request, applies its effect and hands out an operation that
// completes as the effect says, or with the outcome a test set for this
// method (for one package when the qualifier names it).
DeploymentOperation start_deployment(const std::wstring& method, const std::wstring& arguments,
                                     const std::function<DeploymentResult()>& effect,
                                     const std::wstring& qualifier = {}) {
  // The same point name labels the recorded request and selects both kinds of fault.
  const std::wstring point = L"PackageManager." + method;
  // The request is recorded before any fault check runs.
  record_request(point + (arguments.empty() ? L"" : L" " + arguments));
  fail_point(point, qualifier);
  const std::optional<Fault> fault = take_operation_fault(point, qualifier);
  return DeploymentOperation(start_operation<DeploymentResult>(point, fault, [&](const Fault* outcome) {
    // When start_operation passes a fault, the result takes its code and text and the effect never
    // runs. Otherwise the effect's result is the outcome.
    return outcome ? DeploymentResult(outcome->code, outcome->text) : effect();
  }));
}

// The result every deployment gives when neither a fault nor a removal miss applies.
DeploymentResult succeeded() { return DeploymentResult(S_OK, L""); }

Foundation::Collections::IIterable<ApplicationModel::Package> packages_where(
    const std::function<bool(const PackageRecord&)>& wanted) {
  std::lock_guard lock(world_mutex());
  // Each matching record is copied into its own const record. The returned packages therefore
  // don't change when the world changes later.
  auto items = std::make_shared<std::vector<ApplicationModel::Package>>();
  for (const auto& record : world().packages)
    if (wanted(*record))
      items->emplace_back(std::make_shared<const PackageRecord>(*record));
  return Foundation::Collections::IIterable<ApplicationModel::Package>(std::move(items));
}

}  // namespace

// The code and text live in one shared const pair, so every copy of a result reports the same
// outcome.
DeploymentResult::DeploymentResult(HRESULT extended_error_code, hstring error_text)
    : outcome_(std::make_shared<const std::pair<HRESULT, hstring>>(extended_error_code,
                                                                   std::move(error_text))) {}

HRESULT DeploymentResult::ExtendedErrorCode() const {
  // Only ExtendedErrorCode has a fail point; ErrorText has none.
  fail_point(L"DeploymentResult.ExtendedErrorCode");
  return outcome_->first;
}

hstring DeploymentResult::ErrorText() const { return outcome_->second; }

// The settings are shared. Copies of one options object record into the same list, which is why
// the setters can be const.
AddPackageOptions::AddPackageOptions() : settings_(std::make_shared<OptionSettings>()) {
  fail_point(L"AddPackageOptions");
}
void AddPackageOptions::ExternalLocationUri(const Uri& uri) const {
  settings_->set(L"ExternalLocationUri", uri.AbsoluteUri());
}
void AddPackageOptions::ForceUpdateFromAnyVersion(bool value) const {
  settings_->set(L"ForceUpdateFromAnyVersion", shown(value));
}
void AddPackageOptions::ForceAppShutdown(bool value) const {
  settings_->set(L"ForceAppShutdown", shown(value));
}
void AddPackageOptions::DeferRegistrationWhenPackagesAreInUse(bool value) const {
  settings_->set(L"DeferRegistrationWhenPackagesAreInUse", shown(value));
}

StagePackageOptions::StagePackageOptions() : settings_(std::make_shared<OptionSettings>()) {
  fail_point(L"StagePackageOptions");
}
void StagePackageOptions::ExternalLocationUri(const Uri& uri) const {
  settings_->set(L"ExternalLocationUri", uri.AbsoluteUri());
}
void StagePackageOptions::ForceUpdateFromAnyVersion(bool value) const {
  settings_->set(L"ForceUpdateFromAnyVersion", shown(value));
}

RegisterPackageOptions::RegisterPackageOptions() : settings_(std::make_shared<OptionSettings>()) {
  fail_point(L"RegisterPackageOptions");
}
void RegisterPackageOptions::DeveloperMode(bool value) const {
  settings_->set(L"DeveloperMode", shown(value));
}
void RegisterPackageOptions::ForceUpdateFromAnyVersion(bool value) const {
  settings_->set(L"ForceUpdateFromAnyVersion", shown(value));
}
void RegisterPackageOptions::ForceAppShutdown(bool value) const {
  settings_->set(L"ForceAppShutdown", shown(value));
}
void RegisterPackageOptions::ExternalLocationUri(const Uri& uri) const {
  settings_->set(L"ExternalLocationUri", uri.AbsoluteUri());
}

// Holds the store path read from the world when GetDefaultPackageVolume is called.
PackageVolume::PackageVolume(hstring package_store_path)
    : package_store_path_(std::move(package_store_path)) {}

hstring PackageVolume::PackageStorePath() const {
  fail_point(L"PackageVolume.PackageStorePath");
  return package_store_path_;
}

PackageManager::PackageManager() { fail_point(L"PackageManager"); }

Foundation::Collections::IIterable<ApplicationModel::Package> PackageManager::FindPackagesForUser(
    const hstring& user_security_id, const hstring& package_family_name) const {
  record_request(L"PackageManager.FindPackagesForUser user=" + shown(user_security_id) +
                 L" family=" + shown(package_family_name));
  fail_point(L"PackageManager.FindPackagesForUser");
  // An empty SID means the calling user. The world lock is taken only in that case.
  std::wstring user = user_security_id;
  if (user.empty()) {
    std::lock_guard lock(world_mutex());
    user = world().caller.user_sid;
  }
  // The family must match exactly and the user must appear in the record's users. An empty family
  // matches only records whose family is empty.
  return packages_where([&](const PackageRecord& record) {
    return record.family == package_family_name &&
           std::find(record.users.begin(), record.users.end(), user) != record.users.end();
  });
}

Foundation::Collections::IIterable<ApplicationModel::Package> PackageManager::FindPackages(
    const hstring& package_family_name) const {
  record_request(L"PackageManager.FindPackages family=" + shown(package_family_name));
  fail_point(L"PackageManager.FindPackages");
  // Matches on family alone, for any user.
  return packages_where(
      [&](const PackageRecord& record) { return record.family == package_family_name; });
}

DeploymentOperation PackageManager::AddPackageByUriAsync(const Uri& package_uri,
                                                         const AddPackageOptions& options) const {
  // The deployment only records the request and succeeds; the world is left unchanged.
  return start_deployment(L"AddPackageByUriAsync",
                          L"uri=" + package_uri.AbsoluteUri() + L" options=" + options.settings().describe(),
                          succeeded);
}

DeploymentOperation PackageManager::StagePackageByUriAsync(const Uri& package_uri,
                                                           const StagePackageOptions& options) const {
  return start_deployment(L"StagePackageByUriAsync",
                          L"uri=" + package_uri.AbsoluteUri() + L" options=" + options.settings().describe(),
                          succeeded);
}

DeploymentOperation PackageManager::RegisterPackageByUriAsync(
    const Uri& manifest_uri, const RegisterPackageOptions& options) const {
  return start_deployment(L"RegisterPackageByUriAsync",
                          L"uri=" + manifest_uri.AbsoluteUri() + L" options=" + options.settings().describe(),
                          succeeded);
}

DeploymentOperation PackageManager::ProvisionPackageForAllUsersAsync(
    const hstring& package_family_name) const {
  return start_deployment(L"ProvisionPackageForAllUsersAsync", L"family=" + shown(package_family_name),
                          [&] {
                            std::lock_guard lock(world_mutex());
                            // The family is recorded as provisioned for all users.
                            world().provisioned_families.insert(package_family_name);
                            return succeeded();
                          });
}

DeploymentOperation PackageManager::DeprovisionPackageForAllUsersAsync(
    const hstring& package_family_name) const {
  return start_deployment(L"DeprovisionPackageForAllUsersAsync",
                          L"family=" + shown(package_family_name), [&] {
                            std::lock_guard lock(world_mutex());
                            // Removes the family from the provisioned set.
                            world().provisioned_families.erase(package_family_name);
                            return succeeded();
                          });
}

namespace {

// Removes the package for the caller, or for every user; an unknown full
// name completes with the system's package-not-found result.
DeploymentResult remove_package(const hstring& full_name, bool for_all_users) {
  // The lock covers the search and every change, so no other call sees a half-removed package.
  std::lock_guard lock(world_mutex());
  World& w = world();
  auto it = std::find_if(w.packages.begin(), w.packages.end(),
                         [&](const auto& record) { return record->full_name == full_name; });
  if (it != w.packages.end() && !for_all_users) {
    auto& users = (*it)->users;
    auto user = std::find(users.begin(), users.end(), w.caller.user_sid);
    if (user != users.end()) {
      users.erase(user);
      // The iterator is still valid here, because only the record's users vector changed.
      if (users.empty()) w.packages.erase(it);
      return succeeded();
    }
  } else if (it != w.packages.end()) {
    w.packages.erase(it);
    return succeeded();
  }
  return DeploymentResult(kPackageNotFound, L"Removal failed. The package " + full_name + L" was not found.");
}

}  // namespace

DeploymentOperation PackageManager::RemovePackageAsync(const hstring& package_full_name) const {
  // The full name is passed as the qualifier, so a test can make the removal of one package fail.
  return start_deployment(L"RemovePackageAsync", L"full_name=" + shown(package_full_name),
                          [&] { return remove_package(package_full_name, false); },
                          package_full_name);
}

DeploymentOperation PackageManager::RemovePackageAsync(const hstring& package_full_name,
                                                       RemovalOptions options) const {
  const bool for_all_users =
      (static_cast<std::uint32_t>(options) & static_cast<std::uint32_t>(RemovalOptions::RemoveForAllUsers)) != 0;
  return start_deployment(L"RemovePackageAsync",
                          L"full_name=" + shown(package_full_name) + L" options=" + removal_options_text(options),
                          [&] { return remove_package(package_full_name, for_all_users); },
                          package_full_name);
}

PackageVolume PackageManager::GetDefaultPackageVolume() const {
  record_request(L"PackageManager.GetDefaultPackageVolume");
  fail_point(L"PackageManager.GetDefaultPackageVolume");
  std::lock_guard lock(world_mutex());
  // The path is copied under the world lock.
  return PackageVolume(world().default_volume_path);
}

}  // namespace winrt::Windows::Management::Deployment
