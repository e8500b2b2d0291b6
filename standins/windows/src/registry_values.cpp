// Opening registry keys, their values and their enumeration (advapi32).
//
// The text types are stored as UTF-16, as on Windows; byte counts for them
// are converted between the caller's wchar_t units and UTF-16 units (see
// win_registry.h), so that every limit is the one Windows applies.

#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <filesystem>

#include "handle_table.h"
#include "wide_text.h"
#include "windows.h"
#include "world.h"

using namespace windows_standin;

namespace {

// These three types are stored as UTF-16 text. Every other type is stored as raw bytes.
bool is_text_type(DWORD type) {
  return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

// The caller's byte count for a text buffer, as the UTF-16 byte count it
// stands for on Windows.
std::size_t utf16_capacity(DWORD host_bytes) { return host_bytes / sizeof(wchar_t) * 2; }

// Counts bytes in the caller's wchar_t units. With a 4-byte wchar_t, 5 characters give 20 bytes,
// where UTF-16 would need 10.
DWORD host_bytes_for(const std::wstring& text) {
  return static_cast<DWORD>(text.size() * sizeof(wchar_t));
}

// First tries the fault point qualified as "point@qualifier", for example "RegGetValueW@Name",
// then falls back to the plain point. An empty qualifier skips the qualified form.
std::optional<DWORD> status_fault(std::wstring_view point, std::wstring_view qualifier) {
  if (!qualifier.empty()) {
    if (auto fault = win32_status_fault(std::wstring(point) + L"@" + std::wstring(qualifier)))
      return fault;
  }
  return win32_status_fault(point);
}

// An open key: the handle's object and the key it names now. Call with the
// world locked.
struct OpenKey {
  // The view the handle was opened in. For the HKEY_LOCAL_MACHINE pseudo-handle it comes from the
  // WOW64 flag.
  RegistryView view = RegistryView::view64;
  std::wstring path;
  // Rights granted when the handle was opened. The pseudo-handle has KEY_ALL_ACCESS.
  ACCESS_MASK access = 0;
  // The key is looked up afresh by path on every call, so it reflects deletions made since the
  // handle was opened.
  RegistryKey* key = nullptr;
};

// The HKEY_LOCAL_MACHINE pseudo-handle resolves to a view's root with full access. Any other
// handle must be a key object in the handle table, or the result is ERROR_INVALID_HANDLE.
LSTATUS resolve(HKEY handle, REGSAM desired, OpenKey* open) {
  if (handle == HKEY_LOCAL_MACHINE) {
    open->view = (desired & KEY_WOW64_32KEY) ? RegistryView::view32 : RegistryView::view64;
    open->path.clear();
    open->access = KEY_ALL_ACCESS;
    open->key = &world().registry.root(open->view);
    return ERROR_SUCCESS;
  }
  auto object = handle_table().find_as<KeyObject>(handle, ObjectKind::key);
  if (!object) return ERROR_INVALID_HANDLE;
  open->view = object->view;
  open->path = object->path;
  open->access = object->access;
  open->key = world().registry.find(object->view, object->path);
  // A key deleted while open (an unregistered sync root) answers no call.
  return open->key ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

// A null sub_key is treated as empty, which leaves the base path.
std::wstring joined_path(const std::wstring& base, LPCWSTR sub_key) {
  std::vector<std::wstring> parts = split_key_path(base);
  for (std::wstring& part : split_key_path(sub_key ? sub_key : L"")) parts.push_back(std::move(part));
  return join_text(parts, L"\\");
}

// The restriction bit of RegGetValueW that admits this type.
DWORD restriction_bit(DWORD type) {
  // Types without a bit map to 0, so read_value rejects them whatever flags the caller passes.
  switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
  }
}

// The value of the calling process's environment variable, or nullopt when
// it is unset or cannot be converted.
std::optional<std::wstring> environment_variable(const std::wstring& name) {
  // An empty name, as in "%%", is never looked up, so the text stays as written.
  if (name.empty()) return std::nullopt;
  try {
    // The name is converted to a narrow string for getenv. A conversion that throws is caught and
    // treated as unset.
    const char* value = std::getenv(std::filesystem::path(name).string().c_str());
    if (!value) return std::nullopt;
    return std::filesystem::path(value).wstring();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// The text with each %NAME% of a variable the calling process has replaced
// by its value; a reference to an unset variable stays as it is.
std::wstring expand_environment_references(std::wstring_view text) {
  // Each pair of percent signs delimits one name, and a percent sign left without a partner is
  // copied through. With HOME set to /h, "%HOME%\x" becomes "/h\x", while "a%b" and "%UNSET%" stay
  // unchanged.
  std::wstring expanded;
  std::size_t start = 0;
  for (;;) {
    const std::size_t open = text.find(L'%', start);
    // With no opening percent sign, close is npos too, and the loop ends.
    const std::size_t close = open == std::wstring_view::npos ? open : text.find(L'%', open + 1);
    if (close == std::wstring_view::npos) break;
    expanded.append(text.substr(start, open - start));
    if (auto variable = environment_variable(std::wstring(text.substr(open + 1, close - open - 1))))
      expanded += *variable;
    else
      expanded.append(text.substr(open, close - open + 1));
    // Scanning resumes after the closing percent sign, so that sign never opens a new reference,
    // even when the reference was left unexpanded.
    start = close + 1;
  }
  expanded.append(text.substr(start));
  return expanded;
}

// Unless told not to, RegGetValueW reads a REG_EXPAND_SZ value as a REG_SZ
// one holding the text with its environment references expanded.
StoredValue as_read(const StoredValue& value, DWORD flags) {
  // A REG_EXPAND_SZ value is decoded from UTF-16 and expanded. It is then re-encoded as UTF-16
  // under type REG_SZ.
  if (value.type != REG_EXPAND_SZ || (flags & RRF_NOEXPAND)) return value;
  const std::wstring text = text_from_utf16(value.data.data(), value.data.size());
  return {value.name, REG_SZ, utf16_bytes(expand_environment_references(text))};
}

LSTATUS read_value(const StoredValue& value, DWORD flags, PVOID data, LPDWORD data_size) {
  // The value's type must be among the restriction bits in flags. Otherwise the result is
  // ERROR_UNSUPPORTED_TYPE, before any size is reported.
  if (!(flags & restriction_bit(value.type))) return ERROR_UNSUPPORTED_TYPE;
  // The size check applies only when REG_DWORD is wanted without binary. A 2-byte REG_DWORD
  // therefore fails with RRF_RT_REG_DWORD but passes when RRF_RT_REG_BINARY is also set.
  const bool dword_wanted = (flags & RRF_RT_REG_DWORD) && !(flags & RRF_RT_REG_BINARY);
  if (value.type == REG_DWORD && dword_wanted && value.data.size() != sizeof(DWORD))
    return ERROR_DATATYPE_MISMATCH;

  if (!is_text_type(value.type)) {
    const DWORD needed = static_cast<DWORD>(value.data.size());
    // A null data pointer is a size query. It succeeds and sets *data_size to the byte count.
    if (data && *data_size < needed) {
      *data_size = needed;
      return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, value.data.data(), needed);
    *data_size = needed;
    return ERROR_SUCCESS;
  }
  // A text read returns the text with its terminator, adding one when the
  // stored data has none, and needs room for it.
  std::wstring text = text_from_utf16(value.data.data(), value.data.size());
  // An odd trailing byte is not counted, so 7 stored bytes need 6.
  std::size_t utf16_needed = value.data.size() / 2 * 2;
  // An empty text has no terminator either, so it gets one, and 2 bytes are added to the UTF-16
  // need.
  if (text.empty() || text.back() != L'\0') {
    text.push_back(L'\0');
    utf16_needed += 2;
  }
  const DWORD host_needed = host_bytes_for(text);
  // The limit is compared in UTF-16 bytes, but the size reported and copied is in host bytes. With
  // a 4-byte wchar_t, a 12-byte buffer holds 6 UTF-16 bytes. "ab" stored without a terminator
  // needs 4 + 2 = 6, so it fits, and 12 host bytes are copied.
  if (data && utf16_needed > utf16_capacity(*data_size)) {
    *data_size = host_needed;
    return ERROR_MORE_DATA;
  }
  if (data) std::memcpy(data, text.data(), host_needed);
  *data_size = host_needed;
  return ERROR_SUCCESS;
}

}  // namespace

extern "C" {

// The base handle supplies the view and the starting path. The target key's own list decides the
// access, checked against the caller's SIDs, which are collected before the world lock is taken.
// Asking for no rights always succeeds when the key exists.
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD, REGSAM desired, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  if (auto fault = status_fault(L"RegOpenKeyExW", sub_key ? sub_key : L""))
    return static_cast<LSTATUS>(*fault);
  const std::vector<std::wstring> sids = caller_token_sids();
  std::lock_guard lock(world_mutex());
  OpenKey base;
  if (LSTATUS status = resolve(key, desired, &base); status != ERROR_SUCCESS) return status;
  const std::wstring path = joined_path(base.path, sub_key);
  RegistryKey* target = world().registry.find(base.view, path);
  if (!target) return ERROR_FILE_NOT_FOUND;
  const ACCESS_MASK access = desired & ~(KEY_WOW64_32KEY | KEY_WOW64_64KEY);
  // For example, a caller holding only Users, which gets KEY_READ, is refused KEY_SET_VALUE.
  if ((granted_access(target->security, sids) & access) != access) return ERROR_ACCESS_DENIED;
  *result = static_cast<HKEY>(handle_table().insert(std::make_shared<KeyObject>(base.view, path, access)));
  return ERROR_SUCCESS;
}

LSTATUS RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value_name, DWORD flags, LPDWORD type,
                     PVOID data, LPDWORD data_size) {
  if (data && !data_size) return ERROR_INVALID_PARAMETER;
  // The caller's original capacity is saved, because finish zeroes the whole buffer even after
  // *data_size has been overwritten.
  const DWORD capacity = data_size ? *data_size : 0;
  // Zeroing happens only on failure and only with RRF_ZEROONFAILURE. ERROR_MORE_DATA counts as a
  // failure, so the buffer is cleared while the needed size is still reported.
  auto finish = [&](LSTATUS status) {
    if (status != ERROR_SUCCESS && (flags & RRF_ZEROONFAILURE) && data)
      std::memset(data, 0, capacity);
    return status;
  };
  const std::wstring name = value_name ? value_name : L"";
  if (auto fault = status_fault(L"RegGetValueW", name)) return finish(static_cast<LSTATUS>(*fault));
  const std::vector<std::wstring> sids = caller_token_sids();
  std::lock_guard lock(world_mutex());
  OpenKey open;
  // With desired 0, the HKEY_LOCAL_MACHINE pseudo-handle resolves to the 64-bit view.
  if (LSTATUS status = resolve(key, 0, &open); status != ERROR_SUCCESS) return finish(status);
  RegistryKey* target = open.key;
  // With a sub_key, access is checked against that key's own list. Without one, it is checked
  // against the rights recorded on the handle.
  if (sub_key && *sub_key) {
    target = world().registry.find(open.view, joined_path(open.path, sub_key));
    if (!target) return finish(ERROR_FILE_NOT_FOUND);
    if (!(granted_access(target->security, sids) & KEY_QUERY_VALUE)) return finish(ERROR_ACCESS_DENIED);
  } else if (!(open.access & KEY_QUERY_VALUE)) {
    return finish(ERROR_ACCESS_DENIED);
  }
  const StoredValue* stored = target->find_value(name);
  if (!stored) return finish(ERROR_FILE_NOT_FOUND);
  const StoredValue value = as_read(*stored, flags);
  // The type reflects expansion, so REG_EXPAND_SZ reads as REG_SZ unless RRF_NOEXPAND is given. It
  // is written even if read_value then fails.
  if (type) *type = value.type;
  DWORD size = capacity;
  const LSTATUS status = read_value(value, flags, data, &size);
  // *data_size changes only when read_value produced a size, that is on success or
  // ERROR_MORE_DATA.
  if (data_size && (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)) *data_size = size;
  return finish(status);
}

LSTATUS RegSetValueExW(HKEY key, LPCWSTR value_name, DWORD, DWORD type, const BYTE* data,
                       DWORD data_size) {
  const std::wstring name = value_name ? value_name : L"";
  std::vector<std::uint8_t> stored;
  // Text data_size is in caller wchar_t units and is converted to UTF-16 before storing. A
  // trailing partial character is dropped, and null text stores nothing.
  if (is_text_type(type)) {
    const auto* text = reinterpret_cast<const wchar_t*>(data);
    stored = utf16_bytes(std::wstring_view(text ? text : L"", text ? data_size / sizeof(wchar_t) : 0));
  } else if (data) {
    stored.assign(data, data + data_size);
  }
  std::wstring shown_path;
  {
    // The path is read under a short lock only for the log. A handle that is not a key logs an
    // empty path and then fails in resolve below.
    std::lock_guard lock(world_mutex());
    if (auto object = handle_table().find_as<KeyObject>(key, ObjectKind::key)) shown_path = object->path;
  }
  record_request(L"RegSetValueExW HKLM\\" + shown_path + L" " + name + L" type=" +
                 std::to_wstring(type) + L" size=" + std::to_wstring(stored.size()));
  // Faults can be aimed at one value name through the qualified point.
  if (auto fault = status_fault(L"RegSetValueExW", name)) return static_cast<LSTATUS>(*fault);
  std::lock_guard lock(world_mutex());
  OpenKey open;
  if (LSTATUS status = resolve(key, 0, &open); status != ERROR_SUCCESS) return status;
  // Checks the rights recorded on the handle, not the key's current list.
  if (!(open.access & KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  open.key->set_value(name, type, std::move(stored));
  return ERROR_SUCCESS;
}

// *name_size counts characters. The needed count and the returned length follow the same pattern
// as K32GetProcessImageFileNameW. Subkeys enumerate in lower-case name order.
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size, LPDWORD, LPWSTR,
                      LPDWORD, PFILETIME) {
  if (!name || !name_size) return ERROR_INVALID_PARAMETER;
  if (auto fault = win32_status_fault(L"RegEnumKeyExW")) return static_cast<LSTATUS>(*fault);
  std::lock_guard lock(world_mutex());
  OpenKey open;
  if (LSTATUS status = resolve(key, 0, &open); status != ERROR_SUCCESS) return status;
  if (!(open.access & KEY_ENUMERATE_SUB_KEYS)) return ERROR_ACCESS_DENIED;
  const RegistryKey* subkey = open.key->subkey_at(index);
  if (!subkey) return ERROR_NO_MORE_ITEMS;
  // The limit is counted in UTF-16 units, as Windows counts it. When it is too small, *name_size
  // is left unchanged and nothing is copied.
  if (utf16_length(subkey->name) + 1 > *name_size) return ERROR_MORE_DATA;
  std::wmemcpy(name, subkey->name.c_str(), subkey->name.size() + 1);
  *name_size = static_cast<DWORD>(subkey->name.size());
  return ERROR_SUCCESS;
}

LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR value_name, LPDWORD name_size, LPDWORD,
                      LPDWORD type, LPBYTE data, LPDWORD data_size) {
  if (!value_name || !name_size || (data && !data_size)) return ERROR_INVALID_PARAMETER;
  if (auto fault = win32_status_fault(L"RegEnumValueW")) return static_cast<LSTATUS>(*fault);
  std::lock_guard lock(world_mutex());
  OpenKey open;
  if (LSTATUS status = resolve(key, 0, &open); status != ERROR_SUCCESS) return status;
  if (!(open.access & KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  // Values enumerate by index in the order they were first set.
  if (index >= open.key->values.size()) return ERROR_NO_MORE_ITEMS;
  const StoredValue& value = open.key->values[index];
  // The name is checked before the data, so a short name buffer fails with nothing written.
  if (utf16_length(value.name) + 1 > *name_size) return ERROR_MORE_DATA;

  // Enumeration hands out the data as stored, without adding a terminator.
  std::vector<std::uint8_t> host_data = value.data;
  // For non-text types, the raw stored bytes are compared directly with the caller's byte count.
  std::size_t utf16_size = value.data.size();
  if (is_text_type(value.type)) {
    const std::wstring text = text_from_utf16(value.data.data(), value.data.size());
    host_data.assign(reinterpret_cast<const std::uint8_t*>(text.data()),
                     reinterpret_cast<const std::uint8_t*>(text.data() + text.size()));
    // Text is handed out in host wchar_t form with no terminator added. Its size is checked in
    // UTF-16 bytes, ignoring an odd trailing byte.
    utf16_size = value.data.size() / 2 * 2;
  }
  // With a null data_size, data must also be null, so the data step is skipped entirely.
  if (data_size) {
    const std::size_t capacity = is_text_type(value.type) ? utf16_capacity(*data_size) : *data_size;
    // For example, with a 4-byte wchar_t, "abc" stored as 6 bytes needs a data_size of at least
    // 12. A smaller size gets 12 back with ERROR_MORE_DATA.
    if (data && utf16_size > capacity) {
      *data_size = static_cast<DWORD>(host_data.size());
      return ERROR_MORE_DATA;
    }
    if (data) std::memcpy(data, host_data.data(), host_data.size());
    *data_size = static_cast<DWORD>(host_data.size());
  }
  // The name is written only after the data step has succeeded.
  std::wmemcpy(value_name, value.name.c_str(), value.name.size() + 1);
  *name_size = static_cast<DWORD>(value.name.size());
  if (type) *type = value.type;
  return ERROR_SUCCESS;
}

}  // extern "C"
