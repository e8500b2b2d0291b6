/*
 * ArgsError wraps one std::variant of small structs, empty or holding the rejected text or the two
 * install types that disagreed, and display_text turns it into a message.
 */
#pragma once

// The failures of parse_installer_args. Each variant keeps what its display
// text shows.

#include <string>
#include <variant>

#include "installer/installer/install_type.h"

namespace vantile::installer {

struct ArgsError {
  struct NotUnicode {
    bool operator==(const NotUnicode&) const = default;
  };
  struct BadInstallType {
    std::string value;
    bool operator==(const BadInstallType&) const = default;
  };
  struct BadIsAutoUpdate {
    std::string value;
    bool operator==(const BadIsAutoUpdate&) const = default;
  };
  struct EmptyBuildKey {
    bool operator==(const EmptyBuildKey&) const = default;
  };
  struct InstallTypeConflict {
    InstallType from_switch;
    InstallType from_variable;
    bool operator==(const InstallTypeConflict&) const = default;
  };
  struct MissingInstallType {
    bool operator==(const MissingInstallType&) const = default;
  };

  // A default-constructed ArgsError holds NotUnicode, the first alternative.
  std::variant<NotUnicode, BadInstallType, BadIsAutoUpdate, EmptyBuildKey, InstallTypeConflict,
               MissingInstallType>
      variant;

  std::string display_text() const;
  // Defaulted equality compares the variants, equal only for the same alternative with equal
  // members, which is why each alternative defaults its own ==.
  bool operator==(const ArgsError&) const = default;
};

}  // namespace vantile::installer
