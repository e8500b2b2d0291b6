#pragma once

// The extractor's command line.

#include <expected>
#include <span>
#include <string>

#include "vantile/platform/standard_stream.h"

namespace vantile::unzipper {

// Both paths are used exactly as passed: no trimming, quoting, case change or
// resolution of "..", links or relative parts.
struct Args {
  std::string archive;  // the ZIP archive to read
  std::string target;   // the directory to extract into
};

// How a command line that yields no Args ends the program: help (exit 0, on
// standard output) or an error of the command line (exit 2, the parser's
// message on standard error).
struct ArgsExit {
  int exit_code;
  platform::StandardStream stream;
  std::string text;
};

// `command_line` holds the program name first, then the arguments (UTF-8).
std::expected<Args, ArgsExit> parse_args(std::span<const std::string> command_line);

}  // namespace vantile::unzipper
