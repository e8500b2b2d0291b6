#pragma once

// Stand-in for Windows.ApplicationModel: installed packages, their identity
// and status.

#include <cstdint>
#include <memory>

#include "winrt/base.h"

namespace windows_standin {
struct PackageRecord;
}

namespace winrt::Windows::ApplicationModel {

struct PackageVersion {
  std::uint16_t Major;
  std::uint16_t Minor;
  std::uint16_t Build;
  std::uint16_t Revision;
};

class STANDIN_API PackageId {
 public:
  explicit PackageId(std::shared_ptr<const windows_standin::PackageRecord> record);
  hstring FullName() const;
  hstring FamilyName() const;
  PackageVersion Version() const;

 private:
  std::shared_ptr<const windows_standin::PackageRecord> record_;
};

class STANDIN_API PackageStatus {
 public:
  explicit PackageStatus(std::shared_ptr<const windows_standin::PackageRecord> record);
  bool DataOffline() const;
  bool DependencyIssue() const;
  bool DeploymentInProgress() const;
  bool Disabled() const;
  bool IsPartiallyStaged() const;
  bool LicenseIssue() const;
  bool Modified() const;
  bool NeedsRemediation() const;
  bool NotAvailable() const;
  bool PackageOffline() const;
  bool Servicing() const;
  bool Tampered() const;

 private:
  bool flag(int bit) const;
  std::shared_ptr<const windows_standin::PackageRecord> record_;
};

// Every property read can be made to fail for one package (or for all) with
// a chosen HRESULT; a package object that lacks a property fails with
// E_NOINTERFACE as on an older system.
class STANDIN_API Package {
 public:
  Package(std::nullptr_t = nullptr) noexcept {}
  explicit Package(std::shared_ptr<const windows_standin::PackageRecord> record);
  PackageId Id() const;
  PackageStatus Status() const;
  hstring EffectiveExternalPath() const;
  hstring InstalledPath() const;

 private:
  std::shared_ptr<const windows_standin::PackageRecord> record_;
};

}  // namespace winrt::Windows::ApplicationModel
