#pragma once

// An owned registry key and the value operations the programs need. Every
// operation returns the Win32 error code of a failure; a failed operation
// leaves the key it was called on unchanged.

#include <windows.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "vantile/win/unique_handle.h"

namespace vantile::win {

// Predefined roots (HKEY_CURRENT_USER and the like, handle values from
// 0x80000000 up) belong to the system: an owner never closes them.
struct RegistryKeyTraits {
  static HKEY invalid() noexcept { return nullptr; }
  static bool valid(HKEY key) noexcept { return key != nullptr; }
  static bool is_predefined(HKEY key) noexcept {
    return reinterpret_cast<std::uintptr_t>(key) >= 0x80000000u;
  }
  static void close(HKEY key) noexcept {
    if (!is_predefined(key)) ::RegCloseKey(key);
  }
};

// A value as stored: its data bytes and its type number.
struct RegistryValue {
  std::vector<std::uint8_t> data;
  DWORD type = REG_NONE;
};

class RegistryKey {
 public:
  // Takes ownership of an open key, or wraps a predefined root.
  explicit RegistryKey(HKEY key) noexcept : key_(key) {}

  HKEY get() const noexcept { return key_.get(); }

  // Names and paths are UTF-8; the access mask carries the registry view
  // (KEY_WOW64_32KEY or KEY_WOW64_64KEY) where it matters.
  std::expected<RegistryKey, DWORD> open(std::string_view path, REGSAM access) const;
  // Opens the subkey, creating it and every missing parent first.
  std::expected<RegistryKey, DWORD> create(std::string_view path, REGSAM access) const;

  // The value's bytes and type. A type above REG_QWORD is refused with
  // ERROR_BAD_FILE_TYPE.
  std::expected<RegistryValue, DWORD> read_value(std::string_view name) const;
  // REG_SZ, REG_EXPAND_SZ (not expanded) and REG_MULTI_SZ (its strings
  // joined by line feeds) as UTF-8; any other type is ERROR_BAD_FILE_TYPE.
  std::expected<std::string, DWORD> read_text(std::string_view name) const;

  std::expected<void, DWORD> set_text(std::string_view name, std::string_view text) const;
  std::expected<void, DWORD> set_dword(std::string_view name, std::uint32_t value) const;

 private:
  Unique<HKEY, RegistryKeyTraits> key_;
};

// The text a REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ value holds: UTF-16LE
// (an odd trailing byte dropped, ill-formed sequences as U+FFFD) without its
// trailing NULs; the NULs between the strings of a REG_MULTI_SZ become line
// feeds. Other types are ERROR_BAD_FILE_TYPE.
std::expected<std::string, DWORD> registry_value_text(const RegistryValue& value);

}  // namespace vantile::win
