#pragma once

// Busy-waiting for a condition that another processor will make true within
// microseconds, without a system call.

#include <chrono>

namespace vantile_wirl {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// True once `done()` is, false when `limit` passed first.
template <class Done>
bool spin_until(Done done, std::chrono::microseconds limit) {
  if (done()) return true;
  if (limit.count() <= 0) return false;
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    for (int i = 0; i < 64; ++i) cpu_relax();
  }
  return true;
}

}  // namespace vantile_wirl
