#pragma once

#include <cstdint>
#include <string_view>

namespace vantile::installer {

// Per-user or per-machine install. The names are those of the updater's
// "/InstallType:" switch.
enum class InstallType : std::uint8_t { USER = 0, MACHINE = 1 };

// "USER" or "MACHINE".
std::string_view display_text(InstallType type) noexcept;

}  // namespace vantile::installer
