#pragma once

// Live-object counts that the test hooks report, so tests can see that
// nothing of a request, a binding or a thread outlives its use.

#include <atomic>
#include <cstdint>

namespace vantile_wirl {

struct Counters {
  std::atomic<int64_t> clients{0};
  std::atomic<int64_t> servers{0};
  std::atomic<int64_t> calls{0};
  std::atomic<int64_t> bindings{0};
  std::atomic<int64_t> threads{0};
};

Counters& counters();

}  // namespace vantile_wirl
