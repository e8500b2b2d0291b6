/*
 * Models the package manager's surface. Each option class gathers settings into an OptionSettings
 * held by shared_ptr, which settings() exposes read-only. Each PackageManager deployment method
 * takes those options and returns a DeploymentOperation: an async operation whose result is a
 * DeploymentResult carrying an HRESULT and a text. The setters are const because they write
 * through the shared pointer, so every copy of one options object sees the same settings. The find
 * methods return an IIterable of Package.
 */
#pragma once

// Stand-in for Windows.Management.Deployment: the package manager, its
// option classes and deployment results.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "winrt/Windows.ApplicationModel.h"
#include "winrt/Windows.Foundation.Collections.h"
#include "winrt/Windows.Foundation.h"
#include "winrt/base.h"

namespace winrt::Windows::Management::Deployment {

// The SDK's bit values. Combined options are formed as std::uint32_t and cast back.
enum class RemovalOptions : std::uint32_t {
  None = 0,
  PreserveRoamableApplicationData = 0x80,
  PreserveApplicationData = 0x1000,
  RemoveForAllUsers = 0x80000,
};

// Plain progress data passed as TProgress of DeploymentOperation.
struct DeploymentProgress {
  std::uint32_t state;
  std::uint32_t percentage;
};

// A default-constructed result holds a null outcome_. A constructed one shares an immutable
// code-and-text pair among its copies.
class STANDIN_API DeploymentResult {
 public:
  DeploymentResult(std::nullptr_t = nullptr) noexcept {}
  DeploymentResult(HRESULT extended_error_code, hstring error_text);
  HRESULT ExtendedErrorCode() const;
  hstring ErrorText() const;

 private:
  std::shared_ptr<const std::pair<HRESULT, hstring>> outcome_;
};

using DeploymentOperation = Foundation::IAsyncOperationWithProgress<DeploymentResult, DeploymentProgress>;

// settings() dereferences settings_ and returns what the setters stored.
class STANDIN_API AddPackageOptions {
 public:
  AddPackageOptions();
  void ExternalLocationUri(const Foundation::Uri& uri) const;
  void ForceUpdateFromAnyVersion(bool value) const;
  void ForceAppShutdown(bool value) const;
  void DeferRegistrationWhenPackagesAreInUse(bool value) const;
  const windows_standin::OptionSettings& settings() const { return *settings_; }

 private:
  std::shared_ptr<windows_standin::OptionSettings> settings_;
};

class STANDIN_API StagePackageOptions {
 public:
  StagePackageOptions();
  void ExternalLocationUri(const Foundation::Uri& uri) const;
  void ForceUpdateFromAnyVersion(bool value) const;
  const windows_standin::OptionSettings& settings() const { return *settings_; }

 private:
  std::shared_ptr<windows_standin::OptionSettings> settings_;
};

// Of the three option classes, only this one has DeveloperMode.
class STANDIN_API RegisterPackageOptions {
 public:
  RegisterPackageOptions();
  void DeveloperMode(bool value) const;
  void ForceUpdateFromAnyVersion(bool value) const;
  void ForceAppShutdown(bool value) const;
  void ExternalLocationUri(const Foundation::Uri& uri) const;
  const windows_standin::OptionSettings& settings() const { return *settings_; }

 private:
  std::shared_ptr<windows_standin::OptionSettings> settings_;
};

// Holds the store path by value, set once at construction.
class STANDIN_API PackageVolume {
 public:
  explicit PackageVolume(hstring package_store_path);
  hstring PackageStorePath() const;

 private:
  hstring package_store_path_;
};

// Every call is written to the stand-in's request record before it can fail.
class STANDIN_API PackageManager {
 public:
  PackageManager();

  // Takes a user's security id as well as a family name, whereas FindPackages takes only the
  // family name.
  Foundation::Collections::IIterable<ApplicationModel::Package> FindPackagesForUser(
      const hstring& user_security_id, const hstring& package_family_name) const;
  Foundation::Collections::IIterable<ApplicationModel::Package> FindPackages(
      const hstring& package_family_name) const;

  DeploymentOperation AddPackageByUriAsync(const Foundation::Uri& package_uri,
                                           const AddPackageOptions& options) const;
  DeploymentOperation StagePackageByUriAsync(const Foundation::Uri& package_uri,
                                             const StagePackageOptions& options) const;
  DeploymentOperation RegisterPackageByUriAsync(const Foundation::Uri& manifest_uri,
                                                const RegisterPackageOptions& options) const;
  // Provisioning works per family name for all users, while RemovePackageAsync names one package
  // by its full name.
  DeploymentOperation ProvisionPackageForAllUsersAsync(const hstring& package_family_name) const;
  DeploymentOperation DeprovisionPackageForAllUsersAsync(const hstring& package_family_name) const;
  // The overload below also takes RemovalOptions.
  DeploymentOperation RemovePackageAsync(const hstring& package_full_name) const;
  DeploymentOperation RemovePackageAsync(const hstring& package_full_name,
                                         RemovalOptions options) const;

  PackageVolume GetDefaultPackageVolume() const;
};

}  // namespace winrt::Windows::Management::Deployment
