// Registry keys (advapi32).

#include "acl_object.h"
#include "handle_table.h"
#include "resource_tracker.h"
#include "wide_text.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

namespace {

// The access list a creator passes in its security attributes; nullopt when
// it passes none (the key then inherits from its parent).
std::optional<KeySecurity> requested_security(const SECURITY_ATTRIBUTES* attributes, LSTATUS* status) {
  *status = ERROR_SUCCESS;
  // With no attributes or no descriptor, it returns nullopt with ERROR_SUCCESS, and the new key
  // inherits from its parent.
  if (!attributes || !attributes->lpSecurityDescriptor) return std::nullopt;
  const auto* sd = static_cast<const SECURITY_DESCRIPTOR*>(attributes->lpSecurityDescriptor);
  // A nullopt here comes with an error status. Callers must therefore check *status, not only the
  // optional.
  if (sd->Revision != SECURITY_DESCRIPTOR_REVISION) {
    *status = ERROR_INVALID_SECURITY_DESCR;
    return std::nullopt;
  }
  // A descriptor whose DACL-present flag is clear counts as giving no list.
  if (!(sd->Control & SE_DACL_PRESENT)) return std::nullopt;
  // An access list freed before the call, or none at all (which would open
  // the key to everyone), is refused here.
  if (!sd->Dacl || !resource_tracker().contains(sd->Dacl, ResourceKind::local_memory)) {
    *status = ERROR_INVALID_SECURITY_DESCR;
    return std::nullopt;
  }
  // The entries are copied, so the caller may free its list after the call.
  KeySecurity security;
  security.entries = sd->Dacl->entries;
  security.explicit_dacl = true;
  security.dacl_defaulted = (sd->Control & SE_DACL_DEFAULTED) != 0;
  return security;
}

}  // namespace

extern "C" {

// Builds the full path from the base handle's path plus sub_key. It then walks the tree in the
// chosen view, creating each missing component. Only the final key gets the caller's access list,
// and every intermediate key inherits from its parent. For example, with base "SOFTWARE", sub_key
// "A\B", and A present but B missing, only B is created.
LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD, LPWSTR, DWORD options, REGSAM desired,
                        const SECURITY_ATTRIBUTES* attributes, PHKEY result, LPDWORD disposition) {
  if (!sub_key || !result) return ERROR_INVALID_PARAMETER;
  // The WOW64 flag chooses the view only when opening from HKEY_LOCAL_MACHINE. A key handle keeps
  // the view it was opened in.
  RegistryView view = (desired & KEY_WOW64_32KEY) ? RegistryView::view32 : RegistryView::view64;
  std::vector<std::wstring> parts;
  if (key != HKEY_LOCAL_MACHINE) {
    auto base = handle_table().find_as<KeyObject>(key, ObjectKind::key);
    if (!base) return ERROR_INVALID_HANDLE;
    view = base->view;
    parts = split_key_path(base->path);
  }
  for (std::wstring& part : split_key_path(sub_key)) parts.push_back(std::move(part));
  // The WOW64 bits choose a view, not rights, so they are removed before any access check.
  const ACCESS_MASK access = desired & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  const std::wstring path = join_text(parts, L"\\");

  LSTATUS status;
  const std::optional<KeySecurity> security = requested_security(attributes, &status);
  record_request(L"RegCreateKeyExW HKLM\\" + path + L" view=" +
                 std::to_wstring(static_cast<int>(view)) + L" access=" + hex_text(access) +
                 L" options=" + std::to_wstring(options) +
                 (security ? L" with access list" : L""));
  // The fault is checked after recording, and before the descriptor's status is acted on.
  if (auto fault = win32_status_fault(L"RegCreateKeyExW")) return static_cast<LSTATUS>(*fault);
  if (status != ERROR_SUCCESS) return status;
  // An empty path, such as an empty sub_key under HKEY_LOCAL_MACHINE, is rejected only after the
  // request has been recorded.
  if (parts.empty()) return ERROR_INVALID_PARAMETER;

  // The caller's SIDs are collected before the world lock is taken.
  const std::vector<std::wstring> sids = caller_token_sids();
  std::lock_guard lock(world_mutex());
  RegistryKey* current = &world().registry.root(view);
  bool created = false;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    RegistryKey* child = current->find_subkey(parts[i]);
    if (!child) {
      // Creating a key requires KEY_CREATE_SUB_KEY on its parent. Existing intermediate keys are
      // walked through without any check.
      if (!(granted_access(current->security, sids) & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
      child = &current->add_subkey(
          parts[i], (last && security) ? *security : inherited_security(current->security));
      // Once a component is missing, every component after it is missing too. So created ends true
      // exactly when the final key was new.
      created = last;
    }
    current = child;
  }
  // The creator of a key gets the access it asked for; opening an existing
  // key is checked against the key's own list.
  if (!created && (granted_access(current->security, sids) & access) != access)
    return ERROR_ACCESS_DENIED;
  *result = static_cast<HKEY>(handle_table().insert(std::make_shared<KeyObject>(view, path, access)));
  // disposition is optional and is written only on success.
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

// The HKEY_LOCAL_MACHINE pseudo-handle is never in the table, so closing it always succeeds.
LSTATUS RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE) return ERROR_SUCCESS;
  if (!handle_table().find_as<KeyObject>(key, ObjectKind::key)) return ERROR_INVALID_HANDLE;
  // The handle is erased before the fault check, so an injected failure still leaves the handle
  // closed.
  handle_table().erase(key);
  if (auto status = win32_status_fault(L"RegCloseKey")) return static_cast<LSTATUS>(*status);
  return ERROR_SUCCESS;
}

}  // extern "C"
