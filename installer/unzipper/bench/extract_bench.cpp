// unzipper_extract_bench ARCHIVE TARGET
//
// Runs the extraction core on the host file system, as the program does
// (records included), and reports on standard error its wall time and its
// memory: the resident size just before the extraction (the baseline) and
// the peak during it. run_benchmark.py drives it; it is no test.

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "installer/unzipper/extract_archive.h"
#include "vantile/events/log.h"

namespace {

// A field of /proc/self/status in KiB ("VmRSS", "VmHWM").
long status_kib(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.starts_with(field + ":")) return std::stol(line.substr(field.size() + 1));
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ARCHIVE TARGET\n", argv[0]);
    return 2;
  }
  using namespace vantile::unzipper;
  const Args args{argv[1], argv[2]};

  // Build the default event logger before the baseline: it lives for the
  // whole process whatever the archive.
  VANTILE_LOG(Info, kLogModule, "benchmark start");
  { std::ofstream("/proc/self/clear_refs") << "5"; }  // resets the peak to the current size
  const long baseline = status_kib("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  const auto result = extract_archive(args, native_file_system());
  const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
  const long peak = status_kib("VmHWM");

  if (!result) {
    std::fprintf(stderr, "Error: %s\n", result.error().text.c_str());
    return exit_code(result.error().kind);
  }
  std::fprintf(stderr, "wall_seconds=%.4f baseline_kib=%ld peak_kib=%ld\n", wall.count(), baseline, peak);
  return 0;
}
