#pragma once

// Busy-waiting for a condition that another thread will make true within
// microseconds, without sleeping. The waiter yields its processor on every
// round: on an idle machine that returns at once, on a busy one it lets the
// thread being waited for (or anyone else) run instead.

#include <sched.h>

#include <chrono>

namespace vantile_wirl {

// True once `done()` is, false when `limit` passed first.
template <class Done>
bool spin_until(Done done, std::chrono::microseconds limit) {
  if (done()) return true;
  if (limit.count() <= 0) return false;
  auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    sched_yield();
  }
  return true;
}

}  // namespace vantile_wirl
