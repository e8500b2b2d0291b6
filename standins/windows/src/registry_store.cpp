/*
 * Keeps one in-memory key tree per registry view. Each key owns its subkeys through a map keyed by
 * lower-case name, and owns its values in a vector kept in first-set order. RegistryStore walks
 * backslash-split paths from a view's root to find, create or remove keys. reset rebuilds both
 * roots with a machine-default access list and then creates the sync root manager key in the
 * 64-bit view. granted_access evaluates a key's list against a token's SIDs, and
 * inherited_security gives a new child the container-inheritable entries of its parent.
 */
#include "registry_store.h"

#include <algorithm>
#include <cwctype>

#include "wide_text.h"
#include "windows.h"
#include "world.h"

namespace windows_standin {

namespace {

// Folds each character with towlower, so the result follows the current C locale.
std::wstring lower_case(std::wstring_view text) {
  std::wstring lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
  return lower;
}

// Three allow entries, all container-inherit, so every key created below inherits them.
// explicit_dacl is set only on the roots.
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
  // Assigning an empty key destroys the whole previous tree, so any RegistryKey pointer taken
  // before a reset dangles afterwards.
  root = RegistryKey{};
  root.name = L"HKEY_LOCAL_MACHINE";
  root.security = machine_default_security();
  // SOFTWARE receives only the inherited entries, so it has explicit_dacl false.
  root.add_subkey(L"SOFTWARE", inherited_security(root.security));
}

}  // namespace

RegistryKey* RegistryKey::find_subkey(std::wstring_view subkey_name) {
  auto it = subkeys.find(lower_case(subkey_name));
  return it == subkeys.end() ? nullptr : it->second.get();
}

// The returned reference stays valid while the subkey remains in the map, because the map holds it
// by unique_ptr. The stored name keeps its original case, and only the map key is lower-cased.
RegistryKey& RegistryKey::add_subkey(std::wstring subkey_name, KeySecurity subkey_security) {
  auto subkey = std::make_unique<RegistryKey>();
  subkey->name = std::move(subkey_name);
  subkey->security = std::move(subkey_security);
  RegistryKey& added = *subkey;
  subkeys.emplace(lower_case(added.name), std::move(subkey));
  return added;
}

bool RegistryKey::remove_subkey(std::wstring_view subkey_name) {
  // Erasing the map entry destroys the subkey's whole subtree.
  return subkeys.erase(lower_case(subkey_name)) != 0;
}

// Enumeration order is the map's lower-case order, so "Beta" and "alpha" enumerate as alpha at 0
// and Beta at 1. Reaching an index walks the map, taking linear time.
RegistryKey* RegistryKey::subkey_at(std::size_t index) {
  if (index >= subkeys.size()) return nullptr;
  return std::next(subkeys.begin(), static_cast<std::ptrdiff_t>(index))->second.get();
}

// A linear scan that lower-cases every stored name on each lookup.
StoredValue* RegistryKey::find_value(std::wstring_view value_name) {
  const std::wstring wanted = lower_case(value_name);
  for (StoredValue& value : values)
    if (lower_case(value.name) == wanted) return &value;
  return nullptr;
}

void RegistryKey::set_value(std::wstring value_name, DWORD type, std::vector<std::uint8_t> data) {
  // Resetting an existing value keeps its position and its original name case, and replaces only
  // the type and data.
  if (StoredValue* existing = find_value(value_name)) {
    existing->type = type;
    existing->data = std::move(data);
    return;
  }
  values.push_back({std::move(value_name), type, std::move(data)});
}

// Both views are rebuilt first. The sync root manager path is then created, in the 64-bit view
// only, with entries inherited down from the new root.
void RegistryStore::reset() {
  reset_view(root64_);
  reset_view(root32_);
  create(RegistryView::view64, kSyncRootManagerPath);
}

// Each missing part inherits from its parent as that parent is at this moment. An empty path
// returns the root itself.
RegistryKey& RegistryStore::create(RegistryView view, std::wstring_view path) {
  RegistryKey* key = &root(view);
  for (const std::wstring& part : split_key_path(path)) {
    RegistryKey* child = key->find_subkey(part);
    if (!child) child = &key->add_subkey(part, inherited_security(key->security));
    key = child;
  }
  return *key;
}

bool RegistryStore::remove(RegistryView view, std::wstring_view path) {
  std::vector<std::wstring> parts = split_key_path(path);
  // An empty path names the root, which cannot be removed.
  if (parts.empty()) return false;
  const std::wstring last = parts.back();
  parts.pop_back();
  // Removes the last part from its parent. It returns false when either the parent or that subkey
  // is missing.
  RegistryKey* parent = find(view, join_text(parts, L"\\"));
  return parent && parent->remove_subkey(last);
}

RegistryKey& RegistryStore::root(RegistryView view) {
  return view == RegistryView::view32 ? root32_ : root64_;
}

// Stops at the first missing part. An empty path yields the root.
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

// Skips entries for SIDs the token does not hold. Denied bits are subtracted after all allows,
// whatever their order in the list. For example, allow KEY_READ plus deny KEY_QUERY_VALUE grants
// KEY_READ without the query bit. A list with no matching entries grants 0.
ACCESS_MASK granted_access(const KeySecurity& security, const std::vector<std::wstring>& sids) {
  ACCESS_MASK allowed = 0;
  ACCESS_MASK denied = 0;
  for (const AccessEntry& entry : security.entries) {
    if (std::find(sids.begin(), sids.end(), entry.sid) == sids.end()) continue;
    (entry.allow ? allowed : denied) |= entry.mask;
  }
  return allowed & ~denied;
}

// Only container-inherit entries are copied, and their flags are kept so they pass on to
// grandchildren. explicit_dacl and dacl_defaulted stay false.
KeySecurity inherited_security(const KeySecurity& parent) {
  KeySecurity security;
  for (const AccessEntry& entry : parent.entries)
    if (entry.flags & CONTAINER_INHERIT_ACE) security.entries.push_back(entry);
  return security;
}

}  // namespace windows_standin
