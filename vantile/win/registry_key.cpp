/*
 * Implements RegistryKey on the wide registry API. UTF-8 names and paths are converted to UTF-16
 * on each call, and any LSTATUS other than success becomes the returned error. A successful open
 * or create hands the new HKEY to a fresh RegistryKey that owns it. Reading grows a buffer until
 * the value fits, and both writers go through one helper around RegSetValueExW.
 * registry_value_text decodes stored UTF-16LE bytes into UTF-8.
 */
#include "vantile/win/registry_key.h"

#include <cstring>

#include "vantile/win/wide_string.h"

namespace vantile::win {

namespace {

// Covers most values in one query; larger ones take the ERROR_MORE_DATA retry.
constexpr std::size_t kFirstBufferBytes = 2048;

std::expected<void, DWORD> set_value(HKEY key, std::string_view name, DWORD type,
                                     const void* data, std::size_t size) {
  const LSTATUS status = ::RegSetValueExW(key, to_wide(name).c_str(), 0, type,
                                          static_cast<const BYTE*>(data), static_cast<DWORD>(size));
  if (status != ERROR_SUCCESS) return std::unexpected(static_cast<DWORD>(status));
  return {};
}

}  // namespace

std::expected<RegistryKey, DWORD> RegistryKey::open(std::string_view path, REGSAM access) const {
  HKEY opened = nullptr;
  const LSTATUS status = ::RegOpenKeyExW(get(), to_wide(path).c_str(), 0, access, &opened);
  if (status != ERROR_SUCCESS) return std::unexpected(static_cast<DWORD>(status));
  return RegistryKey(opened);
}

std::expected<RegistryKey, DWORD> RegistryKey::create(std::string_view path, REGSAM access) const {
  HKEY created = nullptr;
  // The disposition is not requested, so the caller cannot tell a newly created key from one that
  // already existed.
  const LSTATUS status = ::RegCreateKeyExW(get(), to_wide(path).c_str(), 0, nullptr,
                                           REG_OPTION_NON_VOLATILE, access, nullptr, &created,
                                           nullptr);
  if (status != ERROR_SUCCESS) return std::unexpected(static_cast<DWORD>(status));
  return RegistryKey(created);
}

std::expected<RegistryValue, DWORD> RegistryKey::read_value(std::string_view name) const {
  const std::wstring wide_name = to_wide(name);
  std::vector<std::uint8_t> data(kFirstBufferBytes);
  for (;;) {
    DWORD type = REG_NONE;
    // In and out: the buffer capacity going in, the bytes stored coming out.
    DWORD size = static_cast<DWORD>(data.size());
    const LSTATUS status =
        ::RegQueryValueExW(get(), wide_name.c_str(), nullptr, &type, data.data(), &size);
    // For a 5000-byte value, the first query fails and sets size to 5000; the buffer grows to 2048
    // + 5000 bytes, and the next query fits.
    if (status == ERROR_MORE_DATA) {
      // size now holds what the value needs; the loop absorbs a value that
      // grows again between the two queries.
      data.resize(data.size() + size);
      continue;
    }
    if (status != ERROR_SUCCESS) return std::unexpected(static_cast<DWORD>(status));
    if (type > REG_QWORD) return std::unexpected(static_cast<DWORD>(ERROR_BAD_FILE_TYPE));
    data.resize(size);
    return RegistryValue{std::move(data), type};
  }
}

std::expected<std::string, DWORD> RegistryKey::read_text(std::string_view name) const {
  const auto value = read_value(name);
  if (!value) return std::unexpected(value.error());
  return registry_value_text(*value);
}

std::expected<void, DWORD> RegistryKey::set_text(std::string_view name,
                                                 std::string_view text) const {
  const std::wstring wide = to_wide(text);
  // The stored size includes one terminating NUL.
  return set_value(get(), name, REG_SZ, wide.c_str(), (wide.size() + 1) * sizeof(wchar_t));
}

std::expected<void, DWORD> RegistryKey::set_dword(std::string_view name,
                                                  std::uint32_t value) const {
  // Spelled out in little-endian order, as REG_DWORD stores it, whatever the host's byte order.
  const std::uint8_t bytes[4] = {
      static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
      static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24)};
  return set_value(get(), name, REG_DWORD, bytes, sizeof bytes);
}

std::expected<std::string, DWORD> registry_value_text(const RegistryValue& value) {
  if (value.type != REG_SZ && value.type != REG_EXPAND_SZ && value.type != REG_MULTI_SZ)
    return std::unexpected(static_cast<DWORD>(ERROR_BAD_FILE_TYPE));
  // Rebuilds each UTF-16 unit from its low and high byte; with 7 data bytes this makes 3 units and
  // ignores the seventh byte.
  std::wstring text(value.data.size() / 2, L'\0');
  for (std::size_t i = 0; i < text.size(); ++i)
    text[i] = static_cast<wchar_t>(value.data[2 * i] | (value.data[2 * i + 1] << 8));
  while (!text.empty() && text.back() == L'\0') text.pop_back();
  // After trimming, only the separators remain as NULs, so "a\0b\0\0" becomes "a\nb".
  if (value.type == REG_MULTI_SZ) {
    for (wchar_t& unit : text)
      if (unit == L'\0') unit = L'\n';
  }
  return to_utf8_lossy(text);
}

}  // namespace vantile::win
