// vantile_test_client_installer.exe: plays the client's own installer,
// which the installer unpacks as app\Vantile.exe and starts. It writes its
// working directory and arguments (UTF-8, each followed by a NUL) to the file
// named by VANTILE_TEST_CLIENT_REPORT, then exits with the code in
// VANTILE_TEST_CLIENT_EXIT_CODE (decimal or 0x hex; 3, success, when unset).
// While it runs it can also play the bootstrap: VANTILE_TEST_TRACE_RECORDS
// ("<hex value>:<text>|...") are sent through the installer's trace channel.

#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "installer/logging/vantile_trace_ingestor/tests/fake_bootstrap.h"
#include "vantile/win/command_line.h"
#include "vantile/win/unique_handle.h"
#include "vantile/win/wide_string.h"

namespace {

using vantile::win::to_utf8_lossy;

std::wstring variable(const wchar_t* name) {
  wchar_t value[4096] = {};
  const DWORD length = ::GetEnvironmentVariableW(name, value, 4096);
  return length > 0 && length < 4096 ? std::wstring(value, length) : std::wstring();
}

// False when the installer's trace channel is not there or a record was not
// taken in time.
bool send_trace_records(const std::wstring& records) {
  auto bootstrap = vantile::logging::testing::FakeBootstrap::open();
  if (!bootstrap) return false;
  std::size_t start = 0;
  while (start < records.size()) {
    std::size_t end = records.find(L'|', start);
    if (end == std::wstring::npos) end = records.size();
    const std::wstring record = records.substr(start, end - start);
    const std::size_t colon = record.find(L':');
    const auto value = static_cast<std::uint32_t>(std::wcstoul(record.substr(0, colon).c_str(), nullptr, 16));
    const std::wstring text = colon == std::wstring::npos ? L"" : record.substr(colon + 1);
    if (!bootstrap->send(value, std::u16string(text.begin(), text.end()))) return false;
    start = end + 1;
  }
  return bootstrap->wait_for_buffer();
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  std::string report;
  wchar_t directory[MAX_PATH] = {};
  ::GetCurrentDirectoryW(MAX_PATH, directory);
  report += to_utf8_lossy(directory) + '\0';
  const auto argv = vantile::win::command_line_arguments().value_or(std::vector<std::wstring>{});
  for (std::size_t i = 1; i < argv.size(); ++i) report += to_utf8_lossy(argv[i]) + '\0';

  const std::wstring report_path = variable(L"VANTILE_TEST_CLIENT_REPORT");
  if (!report_path.empty()) {
    const vantile::win::UniqueFile file(::CreateFileW(report_path.c_str(), GENERIC_WRITE, 0, nullptr,
                                                      CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return 90;
    DWORD written = 0;
    ::WriteFile(file.get(), report.data(), static_cast<DWORD>(report.size()), &written, nullptr);
  }

  const std::wstring records = variable(L"VANTILE_TEST_TRACE_RECORDS");
  if (!records.empty() && !send_trace_records(records)) return 95;

  const std::wstring code = variable(L"VANTILE_TEST_CLIENT_EXIT_CODE");
  ::ExitProcess(code.empty() ? 3u : static_cast<UINT>(std::wcstoul(code.c_str(), nullptr, 0)));
}
