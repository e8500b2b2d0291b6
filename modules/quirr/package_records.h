#pragma once

// PackageVersion and PackageInfo: what the module tells the interpreter about
// an installed package. Read-only records without an interpreter-side
// constructor; each returned list holds new copies.

#include <pybind11/pybind11.h>

#include <cstdint>
#include <optional>
#include <string>

#include <winrt/Windows.ApplicationModel.h>

namespace quirr {

struct PackageVersion {
  std::uint16_t major = 0;
  std::uint16_t minor = 0;
  std::uint16_t build = 0;
  std::uint16_t revision = 0;
};

struct PackageInfo {
  std::optional<bool> is_sparse;                  // absent when the external path cannot be read
  std::optional<std::wstring> install_location;   // absent when the installed path cannot be read
  std::wstring package_full_name;
  PackageVersion version;
  bool is_data_offline = false;
  bool has_dependency_issue = false;
  bool deployment_in_progress = false;
  bool disabled = false;
  bool is_partially_staged = false;
  bool has_license_issue = false;
  bool modified = false;
  bool needs_remediation = false;
  bool not_available = false;
  bool package_offline = false;
  bool servicing = false;
  bool tampered = false;
};

// Fills a PackageInfo from a package. A failing read of the full name, the
// version or the status raises; failing reads of the two paths only leave
// those fields absent.
PackageInfo make_package_info(const winrt::Windows::ApplicationModel::Package& package);

// "major.minor.build"; the revision is not shown.
std::wstring package_version_repr(const PackageVersion& version);
std::wstring package_info_repr(const PackageInfo& info);

void register_package_records(pybind11::module_& module);

}  // namespace quirr
