#include "update_proxy/command_line_parser_base.h"

#include <optional>
#include <regex>
#include <utility>

namespace vantile::update_proxy {
namespace {

struct NamedArgument {
  std::wstring name;
  std::wstring value;
};

// The whole argument must match; "." stops at line breaks, so an argument
// holding one is not a named argument.
std::optional<NamedArgument> match_named_argument(const std::wstring& argument) {
  // __polynomial selects libstdc++'s breadth-first matcher. The default one
  // recurses once per character of "(.*)" and overflows the stack on a value
  // of a few ten thousand characters, which a command line can hold.
  const std::wregex pattern(L"/([a-zA-Z0-9]+)(?::(.*))?",
                            std::regex_constants::ECMAScript | std::regex_constants::__polynomial);
  std::wsmatch match;
  if (!std::regex_match(argument, match, pattern)) return std::nullopt;
  return NamedArgument{match[1].str(), match[2].matched ? match[2].str() : std::wstring()};
}

}  // namespace

bool CommandLineParserBase::parse(const std::vector<std::wstring>& arguments) {
  arguments_ = arguments;
  for (const std::wstring& argument : arguments_) {
    if (auto named = match_named_argument(argument)) {
      values_.try_emplace(std::move(named->name), std::move(named->value));
    } else {
      out_ << L"Skipping argument parsing for " << argument << std::endl;
    }
  }
  return validate();
}

bool CommandLineParserBase::require(const std::wstring& name) {
  if (values_.contains(name)) return true;
  errors_.push_back(L"Missing required argument '" + name + L"'");
  return false;
}

}  // namespace vantile::update_proxy
