#pragma once

// Allocation failures on demand, for the uploader tests. The test executable
// replaces operator new (allocation_faults.cpp); it links the C++ library
// statically, so every allocation of the code under test comes through it.
// The loopback server's own threads are never counted or failed: the server
// stands for the far end, not for code under test.

#include <cstddef>

namespace vantile::testing {

// While it lives, allocations of at least `size` bytes fail, as they do in a
// process whose address space is used up.
class FailingLargeAllocations {
 public:
  explicit FailingLargeAllocations(std::size_t size);
  ~FailingLargeAllocations();
  FailingLargeAllocations(const FailingLargeAllocations&) = delete;
  FailingLargeAllocations& operator=(const FailingLargeAllocations&) = delete;
};

// While it lives, allocations on every thread are numbered from 1, and the
// one numbered `fail_at` throws std::bad_alloc (0: none fails, they are only
// counted). One at a time.
class FailingNthAllocation {
 public:
  explicit FailingNthAllocation(std::size_t fail_at);
  ~FailingNthAllocation();
  FailingNthAllocation(const FailingNthAllocation&) = delete;
  FailingNthAllocation& operator=(const FailingNthAllocation&) = delete;

  // How many allocations were made so far.
  std::size_t count() const noexcept;
  // Whether the allocation numbered fail_at came (and failed).
  bool failed() const noexcept;
};

}  // namespace vantile::testing
