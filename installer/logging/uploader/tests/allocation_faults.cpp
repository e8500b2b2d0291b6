/*
 * Replaces the global operator new with one that checks a set of shared atomics before it calls
 * malloc. The two guard classes set that state in their constructors and clear it in their
 * destructors. On each allocation, fails() reads the state, skips the loopback server's threads,
 * and then either rejects large sizes or numbers the allocation and rejects the chosen one.
 */
#include "installer/logging/uploader/tests/allocation_faults.h"

#include <atomic>
#include <cstdlib>
#include <new>

#include "installer/logging/uploader/tests/loopback_http_server.h"

namespace {

std::atomic<std::size_t> g_failing_size{0};     // 0: no size fails
std::atomic<bool> g_counting{false};
std::atomic<std::size_t> g_count{0};
std::atomic<std::size_t> g_fail_at{0};          // 0: no number fails
std::atomic<bool> g_failed{false};

// When neither switch is on, it returns at once without counting anything.
bool fails(std::size_t size) {
  const std::size_t failing_size = g_failing_size.load(std::memory_order_relaxed);
  const bool counting = g_counting.load(std::memory_order_relaxed);
  if (failing_size == 0 && !counting) return false;
  if (vantile::testing::on_loopback_server_thread()) return false;
  if (failing_size != 0 && size >= failing_size) return true;
  // fetch_add returns the old count, so adding 1 numbers allocations from 1: with fail_at 3 the
  // third allocation fails, and later ones are counted but succeed.
  if (counting && g_count.fetch_add(1) + 1 == g_fail_at.load()) {
    g_failed.store(true);
    return true;
  }
  return false;
}

}  // namespace

// The library's operator delete frees with free(), as its own operator new
// allocates with malloc(); the other forms of new end up here.
void* operator new(std::size_t size) {
  if (fails(size)) throw std::bad_alloc();
  // A zero-byte request asks malloc for one byte, so a null return from malloc(0) never turns into
  // bad_alloc.
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

namespace vantile::testing {

FailingLargeAllocations::FailingLargeAllocations(std::size_t size) { g_failing_size.store(size); }
FailingLargeAllocations::~FailingLargeAllocations() { g_failing_size.store(0); }

FailingNthAllocation::FailingNthAllocation(std::size_t fail_at) {
  g_count.store(0);
  g_failed.store(false);
  g_fail_at.store(fail_at);
  // Counting is switched on last, after the counter, flag and target are reset, so no allocation
  // is numbered against stale values.
  g_counting.store(true);
}
FailingNthAllocation::~FailingNthAllocation() {
  g_counting.store(false);
  g_fail_at.store(0);
}
std::size_t FailingNthAllocation::count() const noexcept { return g_count.load(); }
bool FailingNthAllocation::failed() const noexcept { return g_failed.load(); }

}  // namespace vantile::testing
