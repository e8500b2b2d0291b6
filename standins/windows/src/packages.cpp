// Installed packages as the runtime hands them out.

#include "winrt/Windows.ApplicationModel.h"
#include "world.h"

using namespace windows_standin;

namespace winrt::Windows::ApplicationModel {

namespace {

// A property read that a test made fail, for this package or for all.
void package_fail_point(const PackageRecord& record, const wchar_t* property) {
  // For example, FullName checks "Package.Id.FullName", qualified by this package's full name.
  fail_point(std::wstring(L"Package.") + property, record.full_name);
}

}  // namespace

// PackageId, PackageStatus and Package all share one const record and read every property from it.
PackageId::PackageId(std::shared_ptr<const PackageRecord> record) : record_(std::move(record)) {}

hstring PackageId::FullName() const {
  package_fail_point(*record_, L"Id.FullName");
  return record_->full_name;
}

// FamilyName has no fail point, unlike the other properties.
hstring PackageId::FamilyName() const { return record_->family; }

PackageVersion PackageId::Version() const {
  package_fail_point(*record_, L"Id.Version");
  return record_->version;
}

PackageStatus::PackageStatus(std::shared_ptr<const PackageRecord> record)
    : record_(std::move(record)) {}

// Bit n of status_flags drives the nth flag below. For example, 0x9 sets bits 0 and 3, so
// DataOffline and Disabled are true.
bool PackageStatus::flag(int bit) const { return (record_->status_flags >> bit) & 1; }
bool PackageStatus::DataOffline() const { return flag(0); }
bool PackageStatus::DependencyIssue() const { return flag(1); }
bool PackageStatus::DeploymentInProgress() const { return flag(2); }
bool PackageStatus::Disabled() const { return flag(3); }
bool PackageStatus::IsPartiallyStaged() const { return flag(4); }
bool PackageStatus::LicenseIssue() const { return flag(5); }
bool PackageStatus::Modified() const { return flag(6); }
bool PackageStatus::NeedsRemediation() const { return flag(7); }
bool PackageStatus::NotAvailable() const { return flag(8); }
bool PackageStatus::PackageOffline() const { return flag(9); }
bool PackageStatus::Servicing() const { return flag(10); }
bool PackageStatus::Tampered() const { return flag(11); }

Package::Package(std::shared_ptr<const PackageRecord> record) : record_(std::move(record)) {}

// The fail point runs before the PackageId is built. The PackageId's own reads then check their
// own points.
PackageId Package::Id() const {
  package_fail_point(*record_, L"Id");
  return PackageId(record_);
}

PackageStatus Package::Status() const {
  package_fail_point(*record_, L"Status");
  return PackageStatus(record_);
}

hstring Package::EffectiveExternalPath() const {
  package_fail_point(*record_, L"EffectiveExternalPath");
  return record_->external_path;
}

hstring Package::InstalledPath() const {
  package_fail_point(*record_, L"InstalledPath");
  return record_->installed_path;
}

}  // namespace winrt::Windows::ApplicationModel
