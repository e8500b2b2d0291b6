#pragma once

// The two texts of the benchmark, as log call arguments that both loggers
// render into the same lines.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vantile::logging::bench {

// "copied archive entry, index: N, size: 4096": about 72 bytes a line with
// the time and level in front.
struct RepetitiveArgs {
  std::uint32_t index;
};

// Random words and numbers: about 98 bytes a line.
struct HighEntropyArgs {
  std::string_view words[4];
  std::uint32_t id;
  std::uint32_t size;
  std::string_view tag;
};

class HighEntropyTable {
 public:
  explicit HighEntropyTable(unsigned seed);
  const HighEntropyArgs& operator[](std::size_t i) const { return rows_[i & (rows_.size() - 1)]; }

 private:
  std::vector<std::string> vocabulary_;
  std::vector<HighEntropyArgs> rows_;
};

}  // namespace vantile::logging::bench
