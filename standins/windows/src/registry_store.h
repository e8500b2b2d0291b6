#pragma once

// The keys of HKEY_LOCAL_MACHINE in its two views, each key with its
// discretionary access list.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "windows_standin/win_types.h"

namespace windows_standin {

enum class RegistryView { view64 = 64, view32 = 32 };

struct AccessEntry {
  bool allow = true;
  BYTE flags = 0;  // inheritance flags (CONTAINER_INHERIT_ACE, ...)
  ACCESS_MASK mask = 0;
  std::wstring sid;
};

struct KeySecurity {
  std::vector<AccessEntry> entries;
  // True when the creator gave the list; false when it was inherited from the
  // parent key.
  bool explicit_dacl = false;
  bool dacl_defaulted = false;
};

struct RegistryKey {
  // Key names are compared regardless of case; a key keeps the case it was
  // created with.
  RegistryKey* find_subkey(std::wstring_view subkey_name);
  // The caller has made sure there is no subkey of that name yet.
  RegistryKey& add_subkey(std::wstring subkey_name, KeySecurity subkey_security);

  std::wstring name;
  KeySecurity security;
  std::map<std::wstring, std::unique_ptr<RegistryKey>> subkeys;  // by lower-case name
};

class RegistryStore {
 public:
  // An empty machine: the root and SOFTWARE in each view, readable by Users
  // and fully open to LocalSystem and Administrators.
  void reset();
  RegistryKey& root(RegistryView view);
  RegistryKey* find(RegistryView view, std::wstring_view path);

 private:
  RegistryKey root64_;
  RegistryKey root32_;
};

std::vector<std::wstring> split_key_path(std::wstring_view path);

// The rights the access list grants a token holding these SIDs.
ACCESS_MASK granted_access(const KeySecurity& security, const std::vector<std::wstring>& sids);
// What a new key gets from its parent when its creator gives no access list.
KeySecurity inherited_security(const KeySecurity& parent);

}  // namespace windows_standin
