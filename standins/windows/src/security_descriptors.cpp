// Well-known SIDs, access lists and security descriptors (advapi32).

#include <algorithm>
#include <cstring>

#include "acl_object.h"
#include "aclapi.h"
#include "resource_tracker.h"
#include "sids.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

namespace {

// Text form of the three supported well-known SIDs; any other type gives an empty string, which
// CreateWellKnownSid rejects and IsWellKnownSid never equals.
std::wstring well_known_sid_text(WELL_KNOWN_SID_TYPE type) {
  switch (type) {
    case WinLocalSystemSid:
      return std::wstring(kLocalSystemSid);
    case WinBuiltinAdministratorsSid:
      return std::wstring(kAdministratorsSid);
    case WinBuiltinUsersSid:
      return std::wstring(kUsersSid);
  }
  return {};
}

// Accepts only a single trustee given as a binary SID that sid_text can read; names and multiple
// trustees fail.
bool valid_trustee(const TRUSTEE_W& trustee) {
  return trustee.pMultipleTrustee == nullptr &&
         trustee.MultipleTrusteeOperation == NO_MULTIPLE_TRUSTEE &&
         trustee.TrusteeForm == TRUSTEE_IS_SID && sid_text(trustee.ptstrName).has_value();
}

}  // namespace

extern "C" {

// Uses the usual sizing protocol: a null sid or a too small *sid_size gets the needed byte count
// and ERROR_INSUFFICIENT_BUFFER, so callers can ask for the size first. The domain SID argument is
// ignored.
BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID, PSID sid, DWORD* sid_size) {
  if (win32_call_fails(L"CreateWellKnownSid")) return FALSE;
  const std::wstring text = well_known_sid_text(type);
  if (text.empty() || !sid_size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::vector<BYTE> bytes = sid_bytes(text);
  const auto needed = static_cast<DWORD>(bytes.size());
  if (*sid_size < needed || !sid) {
    *sid_size = needed;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(sid, bytes.data(), bytes.size());
  *sid_size = needed;
  return TRUE;
}

BOOL IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE type) {
  const auto text = sid_text(sid);
  return text && *text == well_known_sid_text(type);
}

DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL old_acl, PACL* new_acl) {
  if (auto status = win32_status_fault(L"SetEntriesInAclW")) return *status;
  // Zero entries with a null array is allowed and yields a copy of old_acl, or an empty list.
  if (!new_acl || (count && !entries)) return ERROR_INVALID_PARAMETER;
  auto acl = std::make_unique<ACL>();
  if (old_acl) {
    // old_acl must be outstanding local memory in the tracker, such as a list from an earlier
    // call; any other pointer is rejected.
    if (!resource_tracker().contains(old_acl, ResourceKind::local_memory))
      return ERROR_INVALID_PARAMETER;
    acl->entries = old_acl->entries;
  }
  for (ULONG i = 0; i < count; ++i) {
    const EXPLICIT_ACCESS_W& entry = entries[i];
    if (!valid_trustee(entry.Trustee)) return ERROR_INVALID_PARAMETER;
    const std::wstring sid = *sid_text(entry.Trustee.ptstrName);
    auto same_trustee = [&](const AccessEntry& e) { return e.sid == sid; };
    const auto flags = static_cast<BYTE>(entry.grfInheritance);
    switch (entry.grfAccessMode) {
      case SET_ACCESS:
        // SET_ACCESS replaces every entry of that SID, allow or deny, with one allow entry at the
        // end; e.g. [deny S, allow T] with SET for S becomes [allow T, allow S].
        std::erase_if(acl->entries, same_trustee);
        acl->entries.push_back({true, flags, entry.grfAccessPermissions, sid});
        break;
      case GRANT_ACCESS:
        acl->entries.push_back({true, flags, entry.grfAccessPermissions, sid});
        break;
      case DENY_ACCESS:
        acl->entries.insert(acl->entries.begin(), {false, flags, entry.grfAccessPermissions, sid});
        break;
      case REVOKE_ACCESS:
        std::erase_if(acl->entries, same_trustee);
        break;
      default:
        // An unknown mode fails the whole call; the partial list is freed by unique_ptr and
        // nothing is registered.
        return ERROR_INVALID_PARAMETER;
    }
  }
  // The tracker now owns the list: it is deleted when the caller frees it as local memory, or when
  // the tracker is cleared.
  ACL* raw = acl.release();
  resource_tracker().add(raw, ResourceKind::local_memory, L"access list",
                         [raw] { delete raw; });
  *new_acl = raw;
  return ERROR_SUCCESS;
}

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
  if (win32_call_fails(L"InitializeSecurityDescriptor")) return FALSE;
  if (revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_UNKNOWN_REVISION);
    return FALSE;
  }
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  *sd = SECURITY_DESCRIPTOR{};
  sd->Revision = SECURITY_DESCRIPTOR_REVISION;
  return TRUE;
}

BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL dacl_present, PACL dacl,
                               BOOL dacl_defaulted) {
  if (win32_call_fails(L"SetSecurityDescriptorDacl")) return FALSE;
  auto* sd = static_cast<SECURITY_DESCRIPTOR*>(descriptor);
  if (!sd || sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
    SetLastError(ERROR_INVALID_SECURITY_DESCR);
    return FALSE;
  }
  // Both DACL bits are cleared first so each call sets them afresh from its arguments.
  sd->Control &= static_cast<WORD>(~(SE_DACL_PRESENT | SE_DACL_DEFAULTED));
  if (dacl_present) sd->Control |= SE_DACL_PRESENT;
  if (dacl_defaulted) sd->Control |= SE_DACL_DEFAULTED;
  sd->Dacl = dacl_present ? dacl : nullptr;
  return TRUE;
}

}  // extern "C"
