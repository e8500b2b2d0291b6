#include "registry_store.h"

#include <algorithm>
#include <cwctype>

#include "wide_text.h"
#include "windows.h"
#include "world.h"

namespace windows_standin {

namespace {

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
  auto software = std::make_unique<RegistryKey>();
  software->name = L"SOFTWARE";
  software->security = inherited_security(root.security);
  root.subkeys.emplace(L"software", std::move(software));
}

}  // namespace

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
    auto it = key->subkeys.find(lower_case(part));
    if (it == key->subkeys.end()) return nullptr;
    key = it->second.get();
  }
  return key;
}

std::vector<std::wstring> split_key_path(std::wstring_view path) {
  return split_text(path, L'\\');
}

std::wstring lower_case(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return lower;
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
