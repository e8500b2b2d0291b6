/*
 * Names each install type for logs and the client's "/InstallType:" switch.
 */
#include "installer/installer/install_type.h"

namespace vantile::installer {

std::string_view display_text(InstallType type) noexcept {
  return type == InstallType::MACHINE ? "MACHINE" : "USER";
}

}  // namespace vantile::installer
