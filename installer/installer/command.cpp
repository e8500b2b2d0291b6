#include "installer/installer/command.h"

namespace vantile::installer {

namespace {

void append_argument(std::string& line, std::string_view arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    line += arg;
    return;
  }
  // Backslashes are literal unless they come before a double quote: then
  // each one is doubled, and the quote itself escaped. The closing quote
  // counts too.
  line += '"';
  std::size_t backslashes = 0;
  for (const char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    line.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
    backslashes = 0;
    line += c;
  }
  line.append(backslashes * 2, '\\');
  line += '"';
}

}  // namespace

std::expected<Command, ExecutablePathError> checked_command(const std::filesystem::path& program,
                                                            const FileAttributeQuery& query) {
  if (auto checked = check_executable_path(program, query); !checked)
    return std::unexpected(std::move(checked.error()));
  return Command(program);
}

std::optional<std::string> windows_command_line(std::string_view program,
                                                std::span<const std::string> args) {
  // The program name is read up to the next quote with no escapes, so it is
  // always quoted and can hold no quote itself.
  if (program.find_first_of(std::string_view("\"\0", 2)) != std::string_view::npos)
    return std::nullopt;
  std::string line;
  line += '"';
  line += program;
  line += '"';
  for (const std::string& arg : args) {
    if (arg.find('\0') != std::string::npos) return std::nullopt;
    line += ' ';
    append_argument(line, arg);
  }
  return line;
}

}  // namespace vantile::installer
