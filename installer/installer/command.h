#pragma once

// A child-process command: the program, its arguments and its working
// directory. Started by run_command_status (win/child_process.h).

#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "installer/installer/executable_path.h"

namespace vantile::installer {

class Command {
 public:
  explicit Command(std::filesystem::path program) : program_(std::move(program)) {}

  Command& arg(std::string value) {
    args_.push_back(std::move(value));
    return *this;
  }
  Command& current_dir(std::filesystem::path directory) {
    working_directory_ = std::move(directory);
    return *this;
  }

  const std::filesystem::path& program() const noexcept { return program_; }
  const std::vector<std::string>& args() const noexcept { return args_; }
  // Unset: the child starts in this process's working directory.
  const std::optional<std::filesystem::path>& working_directory() const noexcept {
    return working_directory_;
  }

 private:
  std::filesystem::path program_;
  std::vector<std::string> args_;  // UTF-8
  std::optional<std::filesystem::path> working_directory_;
};

// A command for the program once its path passes check_executable_path: no
// arguments yet, standard handles and environment inherited, working
// directory unchanged.
std::expected<Command, ExecutablePathError> checked_command(const std::filesystem::path& program,
                                                            const FileAttributeQuery& query);

// The command line a Windows program splits back into exactly these
// arguments (the C runtime's and CommandLineToArgvW's rules): the program
// in double quotes, then each argument, quoted where it needs it. nullopt
// when the program or an argument cannot be carried (a NUL anywhere, a double
// quote in the program).
std::optional<std::string> windows_command_line(std::string_view program,
                                                std::span<const std::string> args);

}  // namespace vantile::installer
