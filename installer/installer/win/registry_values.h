#pragma once

// The registry values the installer exchanges with the updater service. Each
// call opens its key in the 32-bit view, closes it before returning, and
// turns a failure into one line of text for the caller to log.

#include <windows.h>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "installer/installer/install_type.h"

namespace vantile::installer {

inline constexpr REGSAM kRegistryReadAccess = KEY_QUERY_VALUE | KEY_WOW64_32KEY;  // 0x201
inline constexpr REGSAM kRegistryWriteAccess = KEY_WRITE | KEY_WOW64_32KEY;       // 0x20206

// The hive of an install type: the current user's, or the local machine's.
HKEY install_type_root(InstallType type) noexcept;

// The value's text (see vantile::win::registry_value_text), or "failed to
// open registry key {}: {}" / "failed to read registry value {}: {}".
std::expected<std::string, std::string> read_registry_string(HKEY root, std::string_view key_path,
                                                             std::string_view value_name);

// Create the key and its missing parents when needed, then set a REG_DWORD or
// REG_SZ value. Errors: "failed to open registry key {}: {}" / "failed to
// write registry value {}: {}".
std::expected<void, std::string> write_registry_dword(HKEY root, std::string_view key_path,
                                                      std::string_view value_name,
                                                      std::uint32_t value);
std::expected<void, std::string> write_registry_string(HKEY root, std::string_view key_path,
                                                       std::string_view value_name,
                                                       std::string_view text);

}  // namespace vantile::installer
