/*
 * Wraps RegistryKey for the installer's reads and writes. Reads open an existing key with
 * query-only access; writes create the key when needed. Both turn a system error code into one
 * line of text that names the key path or the value name. The two writers share one template and
 * differ only in the setter they call on the opened key.
 */
#include "installer/installer/win/registry_values.h"

#include <fmt/format.h>

#include "vantile/win/os_error.h"
#include "vantile/win/registry_key.h"

namespace vantile::installer {

namespace {

using win::os_error_text;
using win::RegistryKey;

// The reader and both writers build their open-failure message here, so the wording is the same
// for all three.
std::string open_failure(std::string_view key_path, DWORD code) {
  return fmt::format("failed to open registry key {}: {}", key_path, os_error_text(code));
}

// SetValue receives the created key and returns an expected whose error is a system code. A code
// from create goes to open_failure, while a code from the setter names the value instead of the
// key.
template <class SetValue>
std::expected<void, std::string> write_value(HKEY root, std::string_view key_path,
                                             std::string_view value_name, SetValue set_value) {
  const auto key = RegistryKey(root).create(key_path, kRegistryWriteAccess);
  if (!key) return std::unexpected(open_failure(key_path, key.error()));
  if (const auto written = set_value(*key); !written)
    return std::unexpected(fmt::format("failed to write registry value {}: {}", value_name,
                                       os_error_text(written.error())));
  return {};
}

}  // namespace

HKEY install_type_root(InstallType type) noexcept {
  // Every type other than MACHINE maps to the current user's hive.
  return type == InstallType::MACHINE ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::expected<std::string, std::string> read_registry_string(HKEY root, std::string_view key_path,
                                                             std::string_view value_name) {
  const auto key = RegistryKey(root).open(key_path, kRegistryReadAccess);
  if (!key) return std::unexpected(open_failure(key_path, key.error()));
  auto text = key->read_text(value_name);
  if (!text)
    return std::unexpected(fmt::format("failed to read registry value {}: {}", value_name,
                                       os_error_text(text.error())));
  return std::move(*text);
}

std::expected<void, std::string> write_registry_dword(HKEY root, std::string_view key_path,
                                                      std::string_view value_name,
                                                      std::uint32_t value) {
  return write_value(root, key_path, value_name,
                     [&](const RegistryKey& key) { return key.set_dword(value_name, value); });
}

std::expected<void, std::string> write_registry_string(HKEY root, std::string_view key_path,
                                                       std::string_view value_name,
                                                       std::string_view text) {
  return write_value(root, key_path, value_name,
                     [&](const RegistryKey& key) { return key.set_text(value_name, text); });
}

}  // namespace vantile::installer
