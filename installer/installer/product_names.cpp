/*
 * Each name is joined at compile time by string-literal concatenation of the two build macros, and
 * the #error stops any build that does not define both.
 */
#include "installer/installer/product_names.h"

#if !defined(VANTILE_BUILD_KEY) || !defined(VANTILE_PRODUCT_VERSION)
#error "VANTILE_BUILD_KEY and VANTILE_PRODUCT_VERSION come from the build settings"
#endif

namespace vantile::installer {

std::string_view build_key() noexcept { return VANTILE_BUILD_KEY; }

std::string_view application_archive_name() noexcept {
  return VANTILE_BUILD_KEY "_app_" VANTILE_PRODUCT_VERSION ".x64.zip";
}

std::string_view unzipper_file_name() noexcept {
  return VANTILE_BUILD_KEY "Unzipper_" VANTILE_PRODUCT_VERSION ".x64.exe";
}

}  // namespace vantile::installer
