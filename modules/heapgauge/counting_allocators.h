#pragma once

// Counting wrappers around the interpreter's raw-domain allocator and its
// arena allocator, and the two running totals they keep. The totals are
// process-wide, changed atomically from any thread and wrap modulo 2^64.

#include <cstdint>

namespace heapgauge {

struct Metrics {
  std::uint64_t allocated_raw_bytes = 0;
  std::uint64_t allocated_object_bytes = 0;
};

// Saves the allocators in force and installs the counting ones; does
// nothing when already enabled. GIL held.
void enable();
// Reinstalls the saved allocators and zeroes the totals; does nothing when
// not enabled. GIL held.
void disable();
// The two totals, each read atomically (not both at one instant).
Metrics metrics();

}  // namespace heapgauge
