#pragma once

// The user's temporary folder, as the system names it.

#include <expected>
#include <filesystem>
#include <string>

namespace vantile::installer {

// GetTempPathW's answer, or the system error's text.
std::expected<std::filesystem::path, std::string> temp_directory();

}  // namespace vantile::installer
