// libFuzzer target: any bytes as an archive, read the way the extractor
// reads one, with every entry name put through the path rules.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "installer/unzipper/path_components.h"
#include "installer/unzipper/zip/central_directory.h"
#include "installer/unzipper/zip/entry_reader.h"
#include "installer/unzipper/zip/memory_input.h"
#include "installer/unzipper/zip/zip_archive.h"

namespace {

using namespace vantile::unzipper;

// Entries may all point at the same highly compressed data; bound the output
// per input so each run stays quick.
constexpr std::size_t kOutputBudget = 8 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zip::MemoryInput input(std::as_bytes(std::span(data, size)));
  const auto location = zip::open_archive(input);
  if (!location) return 0;

  zip::CentralDirectoryCursor cursor(input, *location);
  zip::EntryReader reader(input, location->archive_offset);
  zip::CentralEntry entry;
  std::size_t budget = kOutputBudget;
  while (cursor.next(entry).value_or(false)) {
    if (is_safe_entry_name(entry.name)) {
      const std::string joined = join_path("C:\\work\\t", entry.name, '\\');
      if (!path_starts_with(joined, "C:\\work\\t")) __builtin_trap();  // a safe name must stay inside
      (void)parent_path(joined);
    }
    if (!reader.start(entry)) continue;
    for (;;) {
      const auto got = reader.next_piece(8192);
      if (!got || got->empty()) break;
      if (got->size() > 8192) __builtin_trap();
      if (got->size() > budget) return 0;
      budget -= got->size();
    }
  }
  return 0;
}
