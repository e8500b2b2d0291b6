/*
 * Builds the English message for each ArgsError alternative: DisplayText has one call operator per
 * alternative, formatting in the rejected value or both install types with fmt.
 */
#include "installer/installer/args_error.h"

#include <fmt/format.h>

namespace vantile::installer {

namespace {

struct DisplayText {
  std::string operator()(const ArgsError::NotUnicode&) const {
    return "argument is not valid Unicode";
  }
  std::string operator()(const ArgsError::BadInstallType& e) const {
    return fmt::format("/InstallType must be USER or MACHINE, got: {}", e.value);
  }
  std::string operator()(const ArgsError::BadIsAutoUpdate& e) const {
    return fmt::format("/IsAutoUpdate must be YES or NO, got: {}", e.value);
  }
  std::string operator()(const ArgsError::EmptyBuildKey&) const {
    return "build key cannot be empty";
  }
  std::string operator()(const ArgsError::InstallTypeConflict& e) const {
    return fmt::format("/InstallType:{} conflicts with VantileUpdateIsMachine={}",
                       display_text(e.from_switch), display_text(e.from_variable));
  }
  std::string operator()(const ArgsError::MissingInstallType&) const {
    return "must provide install type through /InstallType argument or VantileUpdateIsMachine "
           "environment variable";
  }
};

}  // namespace

// std::visit needs a DisplayText overload for every alternative, so an alternative added to the
// variant without one fails to compile.
std::string ArgsError::display_text() const { return std::visit(DisplayText{}, variant); }

}  // namespace vantile::installer
