/*
 * Runs parsing, then extraction. A parse result that is not arguments, help included, is printed
 * to the stream it names and returns its own exit code. An extraction failure maps its kind
 * through exit_code.
 */
#include "installer/unzipper/run_unzipper.h"

#include <fmt/format.h>

#include "installer/unzipper/args.h"
#include "installer/unzipper/extract_archive.h"
#include "vantile/platform/standard_stream.h"

namespace vantile::unzipper {

int run_unzipper(std::span<const std::string> command_line, FileSystem& file_system) {
  auto args = parse_args(command_line);
  if (!args) {
    platform::write_standard_stream(args.error().stream, args.error().text);
    return args.error().exit_code;
  }
  auto extracted = extract_archive(*args, file_system);
  if (!extracted) {
    platform::write_standard_stream(platform::StandardStream::error,
                                    fmt::format("Error: {}\n", extracted.error().text));
    return exit_code(extracted.error().kind);
  }
  return 0;
}

}  // namespace vantile::unzipper
