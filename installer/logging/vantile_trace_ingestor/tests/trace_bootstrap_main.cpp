// Sends trace records to a running installer like the bootstrap does:
//   vantile_trace_bootstrap.exe <hex value>:<text> ...
// Exit code 0 when every record was taken and the buffer came back after
// the last one, 2 when the channel could not be opened, 3 on a time-out.

#include <cwchar>
#include <string>

#include "installer/logging/vantile_trace_ingestor/tests/fake_bootstrap.h"

int wmain(int argc, wchar_t** argv) {
  auto bootstrap = vantile::logging::testing::FakeBootstrap::open();
  if (!bootstrap) return 2;
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    const auto colon = argument.find(L':');
    const auto value = static_cast<std::uint32_t>(std::wcstoul(argument.substr(0, colon).c_str(), nullptr, 16));
    const std::wstring text = colon == std::wstring::npos ? L"" : argument.substr(colon + 1);
    const std::u16string units(text.begin(), text.end());
    if (!bootstrap->send(value, units)) return 3;
  }
  return bootstrap->wait_for_buffer() ? 0 : 3;
}
