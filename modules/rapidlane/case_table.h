#pragma once

// The fixed character table behind the product's lower-casing: the simple
// case mappings of Unicode 5.2.0, whatever Unicode version the interpreter
// carries, so that lowered paths stay stable across interpreter upgrades.
// The data is generated at build time (tools/make_case_table.py).

#include <cstddef>
#include <cstdint>

namespace rapidlane::case_table {

struct CaseRecord {
  std::int32_t upper;
  // A 16-bit delta to add to the code point (values from 0x8000 count
  // down from 0x10000), or with kAbsolute the lowercase code point itself.
  std::int32_t lower;
  std::int32_t title;
  std::uint8_t decimal;
  std::uint8_t digit;
  std::uint16_t flags;
};

constexpr std::uint16_t kAbsolute = 0x100;
constexpr int kBlockShift = 7;
constexpr std::size_t kBlockIndexSize = 0x110000 >> kBlockShift;

extern const std::uint8_t kBlockIndex[kBlockIndexSize];
extern const std::uint8_t kRecordNumbers[][1 << kBlockShift];
extern const CaseRecord kRecords[];
extern const std::size_t kRecordBlockCount;
extern const std::size_t kRecordCount;

}  // namespace rapidlane::case_table

namespace rapidlane {

// The lowercase of one code point; every code point maps to exactly one.
inline char32_t lower_code_point(char32_t c) {
  using namespace case_table;
  const unsigned number =
      c >= 0x110000 ? 0 : kRecordNumbers[kBlockIndex[c >> kBlockShift]][c & ((1u << kBlockShift) - 1)];
  const CaseRecord& record = kRecords[number];
  if (record.flags & kAbsolute) return static_cast<char32_t>(record.lower);
  const std::uint32_t delta = static_cast<std::uint32_t>(record.lower) & 0xFFFF;
  return delta < 0x8000 ? c + delta : c + delta - 0x10000;
}

}  // namespace rapidlane
