/*
 * Builds a three-entry access list from well-known SIDs and creates the install-flags key under
 * HKLM with it. The SID buffers, the access list and the descriptor must all stay alive until
 * RegCreateKeyExW, since each later structure points into the one before it.
 */
#include "modules/quirr/install_flags_key.h"

#include <aclapi.h>
#include <windows.h>

#include "modules/common/failure_code.h"
#include "modules/quirr/package_families.h"
#include "vantile/win/unique_owners.h"

namespace quirr {

namespace {

using vantile::modules::check_bool;
using vantile::modules::check_win32;

// SECURITY_MAX_SID_SIZE bytes hold any SID, so every well-known SID fits in one call.
struct SidBuffer {
  BYTE bytes[SECURITY_MAX_SID_SIZE];
};

SidBuffer well_known_sid(WELL_KNOWN_SID_TYPE type) {
  SidBuffer sid{};
  DWORD size = sizeof(sid.bytes);
  check_bool(::CreateWellKnownSid(type, nullptr, sid.bytes, &size));
  return sid;
}

// The entry points into sid.bytes rather than copying it, so the buffer must outlive the
// SetEntriesInAclW call.
EXPLICIT_ACCESS_W grant(SidBuffer& sid, DWORD rights, DWORD inheritance) {
  EXPLICIT_ACCESS_W entry{};
  entry.grfAccessPermissions = rights;
  entry.grfAccessMode = SET_ACCESS;
  entry.grfInheritance = inheritance;
  entry.Trustee.pMultipleTrustee = nullptr;
  entry.Trustee.MultipleTrusteeOperation = NO_MULTIPLE_TRUSTEE;
  entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  entry.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  entry.Trustee.ptstrName = reinterpret_cast<LPWSTR>(sid.bytes);
  return entry;
}

}  // namespace

void create_install_flags_key() {
  SidBuffer local_system = well_known_sid(WinLocalSystemSid);
  SidBuffer administrators = well_known_sid(WinBuiltinAdministratorsSid);
  SidBuffer users = well_known_sid(WinBuiltinUsersSid);

  EXPLICIT_ACCESS_W entries[] = {
      grant(local_system, KEY_ALL_ACCESS, CONTAINER_INHERIT_ACE),
      grant(administrators, KEY_ALL_ACCESS, CONTAINER_INHERIT_ACE),
      grant(users, KEY_QUERY_VALUE | KEY_SET_VALUE, NO_INHERITANCE),
  };
  PACL raw_acl = nullptr;
  // SetEntriesInAclW returns a Win32 error code as a DWORD; the cast lets check_win32 take it.
  check_win32(static_cast<LONG>(::SetEntriesInAclW(3, entries, nullptr, &raw_acl)));
  vantile::win::UniqueAcl acl(raw_acl);

  SECURITY_DESCRIPTOR descriptor;
  check_bool(::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
  // The descriptor only points at acl, so acl must live until the key has been created.
  check_bool(::SetSecurityDescriptorDacl(&descriptor, TRUE, acl.get(), FALSE));
  SECURITY_ATTRIBUTES attributes{sizeof(attributes), &descriptor, FALSE};

  // The access list takes effect only when the key is created; an existing
  // key is opened unchanged.
  HKEY key = nullptr;
  check_win32(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, kInstallFlagsKeyPath, 0, nullptr,
                                REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                                &attributes, &key, nullptr));
  // Closed here rather than by an owner: a failed close is reported, and an
  // owner's close cannot report. Nothing between the two calls can raise.
  check_win32(::RegCloseKey(key));
}

}  // namespace quirr
