#pragma once

// How a child's argument list reads in a log record:
// ["/install", "/InstallDir:C:\\Program Files (x86)\\Vantile\\Client"].

#include <span>
#include <string>

namespace vantile::installer {

// Each argument in double quotes with a backslash before every backslash and
// double quote in it, separated by ", ", all in brackets.
std::string argument_list_text(std::span<const std::string> args);

}  // namespace vantile::installer
