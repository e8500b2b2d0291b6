// vantile_installer_test_child.exe: the child process the Windows tests
// start.
//
//   exit <code>                         exits with the code (decimal or 0x hex)
//   args <report>                       writes its arguments after <report>, NUL-separated
//   cwd <report>                        writes its working directory
//   std <report>                        describes its three standard handles
//   hold-mutex <name> <ready> <quit>    opens the mutex without owning it, sets
//                                       the event <ready>, waits for <quit>

#include <windows.h>

#include <cstdlib>
#include <string>

#include "vantile/win/kernel_object.h"
#include "vantile/win/unique_handle.h"
#include "vantile/win/wide_string.h"

namespace {

using vantile::win::to_utf8_lossy;
using vantile::win::UniqueHandle;

// Creates or truncates the report file and writes the text in one call. It returns 0 on success,
// 90 when the file cannot be opened and 91 when the write fails, so the parent can tell from the
// exit code which step broke.
int write_report(const wchar_t* path, const std::string& text) {
  const vantile::win::UniqueFile file(
      ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return 90;
  DWORD written = 0;
  const BOOL ok = ::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  return ok ? 0 : 91;
}

// Builds one line per stream. A null or invalid handle gives "missing"; otherwise the line shows
// the numeric file type and the success flag and byte count of one real I/O call. For stdout, a
// successful write of "child writes to stdout\n" reports write=1/23.
std::string describe_standard_handles() {
  std::string report;
  const struct {
    const char* name;
    DWORD which;
  } kStreams[] = {{"stdin", STD_INPUT_HANDLE}, {"stdout", STD_OUTPUT_HANDLE}, {"stderr", STD_ERROR_HANDLE}};
  for (const auto& stream : kStreams) {
    const HANDLE handle = ::GetStdHandle(stream.which);
    report += stream.name;
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
      report += " missing\n";
      continue;
    }
    report += " type=" + std::to_string(::GetFileType(handle));
    DWORD count = 0;
    if (stream.which == STD_INPUT_HANDLE) {
      char byte = 0;
      const BOOL ok = ::ReadFile(handle, &byte, 1, &count, nullptr);
      report += " read=" + std::to_string(ok) + "/" + std::to_string(count);
    } else {
      const std::string line = std::string("child writes to ") + stream.name + "\n";
      const BOOL ok = ::WriteFile(handle, line.data(), static_cast<DWORD>(line.size()), &count, nullptr);
      report += " write=" + std::to_string(ok) + "/" + std::to_string(count);
    }
    report += "\n";
  }
  return report;
}

// All three handles must open before the ready event is set, so a parent that sees ready knows the
// mutex is held open. Otherwise the child exits with 92. The 60-second wait bounds the child's
// life if quit never comes.
int hold_mutex(const wchar_t* name, const wchar_t* ready, const wchar_t* quit) {
  const auto mutex = vantile::win::create_mutex(name);
  const UniqueHandle ready_event(::OpenEventW(EVENT_MODIFY_STATE, FALSE, ready));
  const UniqueHandle quit_event(::OpenEventW(SYNCHRONIZE, FALSE, quit));
  if (!mutex || !ready_event || !quit_event) return 92;
  ::SetEvent(ready_event.get());
  ::WaitForSingleObject(quit_event.get(), 60'000);
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) return 99;
  const std::wstring mode = argv[1];
  // Base 0 lets wcstoul accept decimal or 0x-prefixed hex. ExitProcess passes the full 32-bit
  // value as the exit code.
  if (mode == L"exit") ::ExitProcess(static_cast<UINT>(std::wcstoul(argv[2], nullptr, 0)));
  if (mode == L"args") {
    std::string report;
    // Each argument from argv[3] on is followed by a NUL, so an empty argument still shows up as a
    // lone NUL.
    for (int i = 3; i < argc; ++i) report += to_utf8_lossy(argv[i]) + '\0';
    return write_report(argv[2], report);
  }
  if (mode == L"cwd") {
    wchar_t directory[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, directory);
    return write_report(argv[2], to_utf8_lossy(directory));
  }
  if (mode == L"std") return write_report(argv[2], describe_standard_handles());
  // Hold-mutex with the wrong argument count falls through to 98, the same as an unknown mode.
  // Fewer than three arguments already gave 99 above.
  if (mode == L"hold-mutex" && argc == 5) return hold_mutex(argv[2], argv[3], argv[4]);
  return 98;
}
