/*
 * Answers the package questions of the interpreter through the Windows package manager. Each query
 * makes its own PackageManager and walks one family's packages for the current user, or for the
 * whole machine in the Centennial all_users case. It reduces them to records, a flag or one full
 * name. single_package_full_name turns zero, one or more packages into "", a name or an exception.
 * The process and volume queries ask the process identity and the default volume instead.
 */
#include "modules/quirr/package_queries.h"

#include <appmodel.h>
#include <windows.h>
#include <winrt/Windows.Management.Deployment.h>

#include "modules/common/failure_code.h"
#include "modules/quirr/package_families.h"
#include "modules/quirr/quirr_errors.h"
#include "vantile/win/unique_handle.h"

namespace quirr {

using winrt::Windows::ApplicationModel::Package;
using winrt::Windows::Foundation::Collections::IIterable;
using winrt::Windows::Management::Deployment::PackageManager;

namespace {

// An empty user security id stands for the current user.
IIterable<Package> packages_for_current_user(const PackageManager& manager,
                                             const wchar_t* family_name) {
  return manager.FindPackagesForUser(L"", family_name);
}

// The full name of the current user's one package of the family, "" when
// there is none; a second package raises.
std::wstring single_package_full_name(const wchar_t* family_name, const char* second_package_message) {
  PackageManager manager;
  std::wstring full_name;
  int count = 0;
  for (const Package& package : packages_for_current_user(manager, family_name)) {
    // The error is raised on the second package before its name is read, so a returned name always
    // comes from the only package seen.
    if (++count == 2) throw MultipleRegisteredPackagesError(second_package_message);
    full_name = package.Id().FullName();
  }
  return full_name;
}

}  // namespace

std::vector<PackageInfo> get_packages_by_family_name(const std::wstring& family_name) {
  PackageManager manager;
  std::vector<PackageInfo> packages;
  for (const Package& package : manager.FindPackagesForUser(L"", family_name))
    packages.push_back(make_package_info(package));
  return packages;
}

std::vector<PackageInfo> get_packages_for_user() {
  return get_packages_by_family_name(kStorePackageFamilyName);
}

bool is_sparse_package_installed() {
  PackageManager manager;
  int count = 0;
  bool sparse_found = false;
  for (const Package& package : packages_for_current_user(manager, kStorePackageFamilyName)) {
    ++count;
    if (!sparse_found) sparse_found = !package.EffectiveExternalPath().empty();
  }
  // Example outcomes: one sparse package gives true, one full package false, none false. With two
  // or more, any sparse one among them raises AdditionalRegisteredPackagesError and all-full
  // raises MultipleRegisteredPackagesError.
  if (count < 2) return sparse_found;
  if (sparse_found) throw AdditionalRegisteredPackagesError();
  throw MultipleRegisteredPackagesError("Multiple non-sparse Vantile packages found");
}

bool out_of_store_packaged_vantile_is_installed() {
  PackageManager manager;
  bool full_package_found = false;
  for (const Package& package : packages_for_current_user(manager, kStorePackageFamilyName))
    if (package.EffectiveExternalPath().empty()) full_package_found = true;
  return full_package_found;
}

std::wstring get_centennial_vantile_package_full_name(bool all_users) {
  if (all_users) {
    PackageManager manager;
    // Across users the first package enumerated is the answer; no second one is looked for.
    for (const Package& package : manager.FindPackages(kCentennialPackageFamilyName))
      return package.Id().FullName();
    return L"";
  }
  return single_package_full_name(kCentennialPackageFamilyName,
                                  "Found multiple packages for Vantile centennial family name");
}

std::wstring get_vantile_oem_package_full_name() {
  return single_package_full_name(kOemPackageFamilyName,
                                  "Found multiple packages for Vantile OEM/Promo App family name");
}

std::wstring get_package_full_name_for_pid(std::uint32_t pid) {
  vantile::win::UniqueHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
  if (!process) vantile::modules::throw_last_error();
  wchar_t full_name[256] = {};
  UINT32 length = 256;
  // length starts at the buffer's 256 characters. A process without package identity gives
  // APPMODEL_ERROR_NO_PACKAGE, which becomes "" rather than an error. Any other nonzero status is
  // raised by check_win32.
  const LONG status = ::GetPackageFullName(process.get(), &length, full_name);
  if (status == APPMODEL_ERROR_NO_PACKAGE) return L"";
  vantile::modules::check_win32(status);
  return full_name;
}

std::wstring get_default_package_volume() {
  PackageManager manager;
  return manager.GetDefaultPackageVolume().PackageStorePath();
}

}  // namespace quirr
