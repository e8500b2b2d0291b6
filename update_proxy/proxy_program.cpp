/*
 * Handles the single action, check. An absent or unknown action word gets the action usage and its
 * own exit code. Otherwise CheckForUpdateCommandParser reads the remaining arguments and its
 * request goes to the injected runner. A check that ran exits with the runner's result unchanged.
 */
#include "update_proxy/proxy_program.h"

#include <utility>

#include "update_proxy/check_for_update_command_parser.h"

namespace vantile::update_proxy {
namespace {

void print_action_usage(std::wostream& out) {
  out << L"Usage: VantileUpdateProxy32.exe <action>" << std::endl;
  out << L"<action> is one of [check]" << std::endl;
}

}  // namespace

int run_proxy_program(std::vector<std::wstring> arguments, std::wostream& out,
                      const UpdateCheckRunner& run_update_check) {
  if (arguments.empty()) {
    out << L"Missing required <action>" << std::endl;
    print_action_usage(out);
    return kMissingAction;
  }
  // The word is taken off before parsing so the parser never sees it; left in, it would be noted
  // as a skipped argument.
  const std::wstring action = std::move(arguments.front());
  arguments.erase(arguments.begin());

  if (action != L"check") {
    out << L"No matching action handler was found for '" << action << L"'" << std::endl;
    print_action_usage(out);
    return kUnknownAction;
  }

  CheckForUpdateCommandParser parser(out);
  if (!parser.parse(arguments)) {
    out << L"Invalid arguments for 'check' action.\nErrors:" << std::endl;
    for (const std::wstring& error : parser.errors()) out << L"- " << error << std::endl << std::endl;
    out << parser.usage() << std::endl;
    return kInvalidCheckArguments;
  }

  out << L"Running check for update command" << std::endl;
  const std::int32_t result = run_update_check(parser.request());
  out << L"Done running check for update. Succeeded = " << result << std::endl;
  return result;
}

}  // namespace vantile::update_proxy
