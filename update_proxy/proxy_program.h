#pragma once

// The program's actions, apart from how Windows hands over the command line
// and how the update check reaches the updater.

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "update_proxy/update_check_request.h"

namespace vantile::update_proxy {

// Exit codes of the program itself; a `check` that ran exits with the
// HRESULT of the update check instead.
enum ExitCode : int {
  kCommandLineSplitFailed = 101,
  kMissingAction = 102,
  kInvalidCheckArguments = 103,
  kUnknownAction = 104,
};

// Asks the updater for the check; returns 0 or the failing HRESULT.
using UpdateCheckRunner = std::function<std::int32_t(UpdateCheckRequest)>;

// Runs the action named by the first argument (the arguments after the
// program path) and returns the process exit code. Every message goes to
// `out`, a line each.
int run_proxy_program(std::vector<std::wstring> arguments, std::wostream& out,
                      const UpdateCheckRunner& run_update_check);

}  // namespace vantile::update_proxy
