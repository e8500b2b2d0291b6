#pragma once

// The path of a known folder (Program Files (x86), Roaming AppData, ...).

#include <windows.h>
#include <shlobj.h>

#include <expected>
#include <filesystem>
#include <string>

namespace vantile::win {

// The folder's path as the shell reports it, or "SHGetKnownFolderPath
// failed: {}" with the HRESULT's text.
std::expected<std::filesystem::path, std::string> known_folder_path(const KNOWNFOLDERID& id);

}  // namespace vantile::win
