/*
 * Exposes the ownership ledger to tests as C functions: counts of live entries, and fault texts
 * read by index from a snapshot copy.
 */
#include "vantile_core/ledger_hooks.h"

#include <algorithm>
#include <cstring>

#include "ledger/ownership_ledger.h"

using namespace vantile_core;

uint64_t vantile_core_test_live_count(const char* kind) {
  return kind == nullptr ? ledger::live_count_all() : ledger::live_count(kind);
}

uint64_t vantile_core_test_fault_count(void) { return ledger::faults().size(); }

int64_t vantile_core_test_fault_text(uint64_t index, char* buffer, uint64_t capacity) {
  const auto faults = ledger::faults();
  if (index >= faults.size()) return -1;
  const std::string& text = faults[index];
  if (buffer != nullptr && capacity > 0) {
    // Keeps one byte for the NUL: a 10-character fault with capacity 4 copies 3 characters and
    // still returns 10.
    const std::size_t copied = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), copied);
    buffer[copied] = '\0';
  }
  return static_cast<int64_t>(text.size());
}

void vantile_core_test_clear_faults(void) { ledger::clear_faults(); }
