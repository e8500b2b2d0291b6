/*
 * Fills a seed-determined table of random word rows for the high-entropy text.
 */
#include "installer/logging/bench/bench_texts.h"

#include <random>

namespace vantile::logging::bench {

HighEntropyTable::HighEntropyTable(unsigned seed) {
  std::mt19937 random(seed);
  vocabulary_.resize(8192);
  for (auto& word : vocabulary_) {
    const std::size_t length = 3 + random() % 8;
    for (std::size_t i = 0; i < length; ++i) word.push_back(static_cast<char>('a' + random() % 26));
  }
  // There are 65536 rows, a power of two, so operator[] can wrap any index with a mask. The rows'
  // views point into vocabulary_, which is not resized after this point.
  rows_.resize(1 << 16);
  auto word = [&]() -> std::string_view { return vocabulary_[random() % vocabulary_.size()]; };
  for (auto& row : rows_) {
    for (auto& w : row.words) w = word();
    row.id = static_cast<std::uint32_t>(random());
    row.size = static_cast<std::uint32_t>(random() % 1'000'000'000);
    row.tag = word();
  }
}

}  // namespace vantile::logging::bench
