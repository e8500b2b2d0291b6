/*
 * Checks each byte and refuses control bytes below 32 other than tab, and DEL.
 */
#include "installer/logging/net/header_value.h"

namespace vantile::logging::net {

bool is_valid_header_value(std::string_view value) noexcept {
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 32 && byte != '\t') || byte == 127) return false;
  }
  return true;
}

}  // namespace vantile::logging::net
