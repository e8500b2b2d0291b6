// VantileUpdateProxy32.exe <action> [arguments]: asks the updater for an
// update check of one application (see proxy_program.h).

#include <windows.h>

#include <string>
#include <vector>

#include "update_proxy/proxy_program.h"
#include "update_proxy/standard_output_win.h"
#include "update_proxy/update_check_win.h"
#include "vantile/win/command_line.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace vantile::update_proxy;
  std::wostream& out = standard_output();

  auto command_line = vantile::win::command_line_arguments();
  if (!command_line) {
    out << L"CommandLineToArgvW failed." << std::endl;
    return kCommandLineSplitFailed;
  }
  // The actions see only what follows the program path.
  std::vector<std::wstring> arguments(command_line->begin() + (command_line->empty() ? 0 : 1),
                                      command_line->end());
  const int exit_code = run_proxy_program(std::move(arguments), out, [&out](UpdateCheckRequest request) {
    return run_update_check(std::move(request), out);
  });
  out.flush();
  return exit_code;
}
