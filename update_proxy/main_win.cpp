// VantileUpdateProxy32.exe <action> [arguments]: asks the updater for an
// update check of one application (see proxy_program.h).

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update_proxy/proxy_program.h"
#include "update_proxy/standard_output_win.h"
#include "update_proxy/update_check_win.h"

namespace {

struct LocalFreeDeleter {
  void operator()(wchar_t** block) const { ::LocalFree(block); }
};

// The arguments after the program path, as Windows splits the command line.
std::optional<std::vector<std::wstring>> command_line_arguments() {
  int count = 0;
  const std::unique_ptr<wchar_t*[], LocalFreeDeleter> argv(::CommandLineToArgvW(::GetCommandLineW(), &count));
  if (!argv) return std::nullopt;
  return std::vector<std::wstring>(argv.get() + (count > 0 ? 1 : 0), argv.get() + count);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace vantile::update_proxy;
  std::wostream& out = standard_output();

  auto arguments = command_line_arguments();
  if (!arguments) {
    out << L"CommandLineToArgvW failed." << std::endl;
    return kCommandLineSplitFailed;
  }
  const int exit_code = run_proxy_program(std::move(*arguments), out, [&out](UpdateCheckRequest request) {
    return run_update_check(std::move(request), out);
  });
  out.flush();
  return exit_code;
}
