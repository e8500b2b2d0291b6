// vantile_run_child.exe <exit-code-file> [--no-std-handles] <command line...>
//
// Starts the command line (the rest of this program's own command line, as
// written) with the standard handles inherited, or with none, waits for it,
// writes its exit code in decimal to <exit-code-file> and exits with it.

#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "vantile/win/unique_handle.h"

namespace {

// Skips one argument of a raw command line, quoting rules included.
const wchar_t* skip_argument(const wchar_t* p) {
  while (*p == L' ' || *p == L'\t') ++p;
  bool quoted = false;
  for (; *p != 0; ++p) {
    if (*p == L'"') quoted = !quoted;
    else if (!quoted && (*p == L' ' || *p == L'\t')) break;
  }
  while (*p == L' ' || *p == L'\t') ++p;
  return p;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::fputs("usage: vantile_run_child <exit-code-file> [--no-std-handles] <command line>\n", stderr);
    return 120;
  }
  const wchar_t* rest = skip_argument(skip_argument(GetCommandLineW()));
  const bool no_std_handles = std::wstring_view(argv[2]) == L"--no-std-handles";
  if (no_std_handles) rest = skip_argument(rest);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (no_std_handles) {
    // Handles that are not there: the child must cope with absent streams.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = startup.hStdOutput = startup.hStdError = nullptr;
  }
  std::wstring command_line(rest);
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command_line.data(), nullptr, nullptr, !no_std_handles, 0, nullptr,
                      nullptr, &startup, &process)) {
    std::fprintf(stderr, "vantile_run_child: CreateProcessW failed: %lu\n", GetLastError());
    return 121;
  }
  const vantile::win::UniqueHandle child(process.hProcess);
  const vantile::win::UniqueHandle thread(process.hThread);
  WaitForSingleObject(child.get(), INFINITE);
  DWORD exit_code = 0;
  GetExitCodeProcess(child.get(), &exit_code);

  if (FILE* file = _wfopen(argv[1], L"w")) {
    std::fprintf(file, "%lu\n", exit_code);
    std::fclose(file);
  }
  return static_cast<int>(exit_code);
}
