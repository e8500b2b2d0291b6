/*
 * Renders arguments as one bracketed list: a"b and c give ["a\"b", "c"], and no arguments give [].
 */
#include "installer/installer/argument_list_text.h"

namespace vantile::installer {

std::string argument_list_text(std::span<const std::string> args) {
  std::string text = "[";
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) text += ", ";
    text += '"';
    for (const char c : args[i]) {
      if (c == '\\' || c == '"') text += '\\';
      text += c;
    }
    text += '"';
  }
  text += ']';
  return text;
}

}  // namespace vantile::installer
