#include "registry_store.h"

#include <algorithm>
#include <cwctype>

#include "wide_text.h"
#include "windows.h"
#include "world.h"

namespace windows_standin {

namespace {

std::wstring lower_case(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return lower;
}

KeySecurity machine_default_security() {
  KeySecurity security;
  security.explicit_dacl = true;
  security.entries = {
      {true, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, std::wstring(kLocalSystemSid)},
      {true, CONTAINER_INHERIT_ACE, KEY_ALL_ACCESS, std::wstring(kAdministratorsSid)},
      {true, CONTAINER_INHERIT_ACE, KEY_READ, std::wstring(kUsersSid)},
  };
  return security;
}

void reset_view(RegistryKey& root) {
  root = RegistryKey{};
  root.name = L"HKEY_LOCAL_MACHINE";
  root.security = machine_default_security();
  root.add_subkey(L"SOFTWARE", inherited_security(root.security));
}

}  // namespace

RegistryKey* RegistryKey::find_subkey(std::wstring_view subkey_name) {
  auto it = subkeys.find(lower_case(subkey_name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

RegistryKey& RegistryKey::add_subkey(std::wstring subkey_name, KeySecurity subkey_security) {
  auto subkey = std::make_unique<RegistryKey>();
  subkey->name = std::move(subkey_name);
  subkey->security = std::move(subkey_security);
  RegistryKey& added = *subkey;
  subkeys.emplace(lower_case(added.name), std::move(subkey));
  return added;
}

void RegistryStore::reset() {
  reset_view(root64_);
  reset_view(root32_);
}

RegistryKey& RegistryStore::root(RegistryView view) {
  return view == RegistryView::view32 ? root32_ : root64_;
}

RegistryKey* RegistryStore::find(RegistryView view, std::wstring_view path) {
  RegistryKey* key = &root(view);
  for (const std::wstring& part : split_key_path(path)) {
    key = key->find_subkey(part);
    if (!key) return nullptr;
  }
  return key;
}

std::vector<std::wstring> split_key_path(std::wstring_view path) {
  return split_text(path, L'\\');
}

ACCESS_MASK granted_access(const KeySecurity& security, const std::vector<std::wstring>& sids) {
  ACCESS_MASK allowed = 0;
  ACCESS_MASK denied = 0;
  for (const AccessEntry& entry : security.entries) {
    if (std::find(sids.begin(), sids.end(), entry.sid) == sids.end()) continue;
    (entry.allow ? allowed : denied) |= entry.mask;
  }
  return allowed & ~denied;
}

KeySecurity inherited_security(const KeySecurity& parent) {
  KeySecurity security;
  for (const AccessEntry& entry : parent.entries)
    if (entry.flags & CONTAINER_INHERIT_ACE) security.entries.push_back(entry);
  return security;
}

}  // namespace windows_standin
