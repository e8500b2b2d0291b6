/*
 * Builds the PackageInfo records the queries return and exposes them, with PackageVersion, to the
 * interpreter. make_package_info copies a WinRT package's identity, version and every status flag.
 * It reads the two paths through read_if_possible, so a failing read leaves that field absent
 * instead of raising. The repr functions render a record as one line of text, and
 * register_package_records binds every field read-only.
 */
#include "modules/quirr/package_records.h"

#include <pybind11/stl.h>

#include <new>
#include <optional>
#include <sstream>

namespace quirr {

namespace py = pybind11;

namespace {

// The value read, or nothing when the read fails, whatever the failure: the
// failure rule raises the out-of-memory code as std::bad_alloc and every
// other code as hresult_error.
template <class Read>
auto read_if_possible(Read read) -> std::optional<decltype(read())> {
  // Only hresult_error and std::bad_alloc are swallowed; any other exception thrown by read passes
  // through to make_package_info's caller.
  try {
    return read();
  } catch (const winrt::hresult_error&) {
  } catch (const std::bad_alloc&) {
  }
  return std::nullopt;
}

}  // namespace

PackageInfo make_package_info(const winrt::Windows::ApplicationModel::Package& package) {
  PackageInfo info;
  const auto id = package.Id();
  info.package_full_name = id.FullName();
  const auto version = id.Version();
  info.version = {version.Major, version.Minor, version.Build, version.Revision};

  const auto status = package.Status();
  info.is_data_offline = status.DataOffline();
  info.has_dependency_issue = status.DependencyIssue();
  info.deployment_in_progress = status.DeploymentInProgress();
  info.disabled = status.Disabled();
  info.is_partially_staged = status.IsPartiallyStaged();
  info.has_license_issue = status.LicenseIssue();
  info.modified = status.Modified();
  info.needs_remediation = status.NeedsRemediation();
  info.not_available = status.NotAvailable();
  info.package_offline = status.PackageOffline();
  info.servicing = status.Servicing();
  info.tampered = status.Tampered();

  // Older systems lack both properties, and a package can fail to report
  // them: the record is still useful without them.
  info.is_sparse = read_if_possible([&] { return !package.EffectiveExternalPath().empty(); });
  // The hstring is turned into std::wstring inside the lambda, so the optional holds an owned
  // string.
  info.install_location = read_if_possible([&] { return std::wstring(package.InstalledPath()); });
  return info;
}

std::wstring package_version_repr(const PackageVersion& version) {
  return std::to_wstring(version.major) + L"." + std::to_wstring(version.minor) + L"." +
         std::to_wstring(version.build);
}

std::wstring package_info_repr(const PackageInfo& info) {
  std::wostringstream text;
  // boolalpha makes every flag print as true or false instead of 1 or 0.
  text << std::boolalpha;
  text << L"[PackageInfo] PackageFullName: " << info.package_full_name;
  text << L" is_sparse: ";
  // An absent is_sparse prints (unknown), not false, so a path that could not be read is not taken
  // for a full package.
  if (info.is_sparse) {
    text << *info.is_sparse;
  } else {
    text << L"(unknown)";
  }
  // Example: PackageVersion{10, 0, 19041, 5} appears here as "version: 10.0.19041".
  text << L" version: " << package_version_repr(info.version);
  // An install location that could not be read prints as (unknown).
  text << L" install_location: " << info.install_location.value_or(L"(unknown)");
  text << L" is_data_offline: " << info.is_data_offline;
  text << L" has_dependency_issue: " << info.has_dependency_issue;
  text << L" deployment_in_progress: " << info.deployment_in_progress;
  text << L" disabled: " << info.disabled;
  text << L" is_partially_staged: " << info.is_partially_staged;
  text << L" has_license_issue: " << info.has_license_issue;
  text << L" modified: " << info.modified;
  text << L" needs_remediation: " << info.needs_remediation;
  text << L" not_available: " << info.not_available;
  text << L" package_offline: " << info.package_offline;
  text << L" servicing: " << info.servicing;
  text << L" tampered: " << info.tampered;
  return text.str();
}

// Neither class gets an __init__, so instances come only from the C++ functions that return them.
// The optional fields reach the interpreter as None when absent, through the conversions of
// pybind11/stl.h.
void register_package_records(py::module_& module) {
  py::class_<PackageVersion>(module, "PackageVersion")
      .def_readonly("major", &PackageVersion::major)
      .def_readonly("minor", &PackageVersion::minor)
      .def_readonly("build", &PackageVersion::build)
      .def_readonly("revision", &PackageVersion::revision)
      .def("__repr__", &package_version_repr);

  // def_readonly hands out `version` by reference, keeping the PackageInfo
  // alive as long as the version object lives.
  py::class_<PackageInfo>(module, "PackageInfo")
      .def_readonly("is_sparse", &PackageInfo::is_sparse)
      .def_readonly("package_full_name", &PackageInfo::package_full_name)
      .def_readonly("version", &PackageInfo::version)
      .def_readonly("install_location", &PackageInfo::install_location)
      .def_readonly("is_data_offline", &PackageInfo::is_data_offline)
      .def_readonly("has_dependency_issue", &PackageInfo::has_dependency_issue)
      .def_readonly("deployment_in_progress", &PackageInfo::deployment_in_progress)
      .def_readonly("disabled", &PackageInfo::disabled)
      .def_readonly("is_partially_staged", &PackageInfo::is_partially_staged)
      .def_readonly("has_license_issue", &PackageInfo::has_license_issue)
      .def_readonly("modified", &PackageInfo::modified)
      .def_readonly("needs_remediation", &PackageInfo::needs_remediation)
      .def_readonly("not_available", &PackageInfo::not_available)
      .def_readonly("package_offline", &PackageInfo::package_offline)
      .def_readonly("servicing", &PackageInfo::servicing)
      .def_readonly("tampered", &PackageInfo::tampered)
      .def("__repr__", &package_info_repr);
}

}  // namespace quirr
