#include "installer/unzipper/args.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <sstream>
#include <vector>

namespace vantile::unzipper {
namespace {

// The command definition; parsing it fills `args`, which must outlive it.
std::unique_ptr<CLI::App> args_command(Args& args) {
  auto command = std::make_unique<CLI::App>("Extract ZIP archives to a target directory", "unzipper");
  command->add_option("-a,--archive", args.archive, "Path to the ZIP archive file")
      ->type_name("ARCHIVE")
      ->required();
  command->add_option("-t,--target", args.target, "Target directory to extract the archive to")
      ->type_name("TARGET")
      ->required();
  return command;
}

}  // namespace

std::expected<Args, ArgsExit> parse_args(std::span<const std::string> command_line) {
  std::vector<const char*> argv;
  argv.reserve(command_line.size() + 1);
  if (command_line.empty()) argv.push_back("unzipper");  // the parser expects a program name
  for (const std::string& argument : command_line) argv.push_back(argument.c_str());

  Args args;
  const auto command = args_command(args);
  try {
    command->parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& error) {
    // The parser writes help or its error message; the program decides the
    // exit code and where the text goes (its streams may be absent).
    std::ostringstream out;
    std::ostringstream err;
    const bool help = command->exit(error, out, err) == static_cast<int>(CLI::ExitCodes::Success);
    if (help) return std::unexpected(ArgsExit{0, platform::StandardStream::output, out.str()});
    return std::unexpected(ArgsExit{2, platform::StandardStream::error, err.str()});
  }
  return args;
}

}  // namespace vantile::unzipper
