#pragma once

// The keys of HKEY_LOCAL_MACHINE in its two views, each key with its
// discretionary access list.

#include <cstdint>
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

// A value as Windows stores it: the text types hold UTF-16LE.
struct StoredValue {
  std::wstring name;
  DWORD type = 0;
  std::vector<std::uint8_t> data;
};

struct RegistryKey {
  // Key names are compared regardless of case; a key keeps the case it was
  // created with.
  RegistryKey* find_subkey(std::wstring_view subkey_name);
  // The caller has made sure there is no subkey of that name yet.
  RegistryKey& add_subkey(std::wstring subkey_name, KeySecurity subkey_security);
  bool remove_subkey(std::wstring_view subkey_name);
  // The subkey at this index of the enumeration (names in case-blind
  // order); null past the end.
  RegistryKey* subkey_at(std::size_t index);

  // Value names, like key names, are compared regardless of case. Values
  // enumerate in the order they were first set.
  StoredValue* find_value(std::wstring_view value_name);
  void set_value(std::wstring value_name, DWORD type, std::vector<std::uint8_t> data);

  std::wstring name;
  KeySecurity security;
  std::map<std::wstring, std::unique_ptr<RegistryKey>> subkeys;  // by lower-case name
  std::vector<StoredValue> values;
};

// Where the Cloud Files platform keeps one entry per sync root (64-bit view).
inline constexpr std::wstring_view kSyncRootManagerPath =
    L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\SyncRootManager";

class RegistryStore {
 public:
  // An empty machine: the root and SOFTWARE in each view, readable by Users
  // and fully open to LocalSystem and Administrators, and the (empty)
  // SyncRootManager key that every Windows 10 machine has.
  void reset();
  RegistryKey& root(RegistryView view);
  RegistryKey* find(RegistryView view, std::wstring_view path);
  // Finds the key, creating it and its missing parents with inherited
  // access lists.
  RegistryKey& create(RegistryView view, std::wstring_view path);
  // Deletes the key with its subkeys and values; false when it did not exist.
  bool remove(RegistryView view, std::wstring_view path);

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
