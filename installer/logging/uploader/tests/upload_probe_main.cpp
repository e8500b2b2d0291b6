// vantile_upload_probe FOLDER URL PATTERN TIMEOUT_MS
// Runs one upload call the way the installer does and prints, for tests that
// drive it from outside, one line per file and one for the call:
//   outcome <TAB> name <TAB> status or error text
//   uploaded <TAB> count            or            error <TAB> text

#include <windows.h>

#include <fmt/format.h>

#include <cstdlib>

#include "installer/logging/uploader/uploader.h"
#include "vantile/platform/standard_stream.h"
#include "vantile/win/wide_string.h"

namespace {

using vantile::logging::UploadOutcome;

void print(const std::string& line) {
  vantile::platform::write_standard_stream(vantile::platform::StandardStream::output, line);
}

vantile::logging::async::Task<void> print_outcome(std::string name, UploadOutcome outcome) {
  print(fmt::format("outcome\t{}\t{}\n", name,
                    outcome ? std::to_string(*outcome) : outcome.error().display_text()));
  co_return;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 5) {
    print("usage: vantile_upload_probe FOLDER URL PATTERN TIMEOUT_MS\n");
    return 2;
  }
  auto pattern = vantile::logging::compile_filename_regex(vantile::win::to_utf8_lossy(argv[3]));
  if (!pattern) {
    print(fmt::format("error\t{}\n", pattern.error().display_text()));
    return 1;
  }
  const vantile::logging::Uploader uploader(vantile::logging::UploaderConfig{
      "probe", vantile::win::to_utf8_lossy(argv[2]), std::nullopt,
      std::chrono::milliseconds(std::wcstol(argv[4], nullptr, 10)), std::move(*pattern), 10, print_outcome});
  const auto uploaded = uploader.upload(argv[1]);
  print(uploaded ? fmt::format("uploaded\t{}\n", *uploaded) : fmt::format("error\t{}\n", uploaded.error().display_text()));
  return 0;
}
