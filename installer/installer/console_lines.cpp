#include "installer/installer/console_lines.h"

#include <string>

#include "vantile/platform/standard_stream.h"

namespace vantile::installer {

namespace {

void write_line(platform::StandardStream stream, std::string_view text) noexcept {
  try {
    std::string line(text);
    line += '\n';
    // One write per line, so lines of the children sharing the stream never
    // land inside it.
    platform::write_standard_stream(stream, line);
  } catch (...) {
    // Out of memory for one line of output: nothing to print it with either.
  }
}

}  // namespace

void print_line(std::string_view text) noexcept { write_line(platform::StandardStream::output, text); }

void print_error_line(std::string_view text) noexcept { write_line(platform::StandardStream::error, text); }

}  // namespace vantile::installer
