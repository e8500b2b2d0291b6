#pragma once

// Names that come from the build settings VANTILE_BUILD_KEY and
// VANTILE_PRODUCT_VERSION (cmake/VantileSettings.cmake). With the defaults:
// "Vantile", "Vantile_app_311.2.7804.x64.zip" and
// "VantileUnzipper_311.2.7804.x64.exe".

#include <string_view>

namespace vantile::installer {

// The product word: the log folder, the installer mutex, the updater's
// registry keys and the client installer's file name all carry it.
std::string_view build_key() noexcept;

// The application archive and the extractor that ship beside the installer.
std::string_view application_archive_name() noexcept;
std::string_view unzipper_file_name() noexcept;

}  // namespace vantile::installer
