/*
 * A process-wide gate. Tests close it with vantile_core_test_hold_drain, callers of
 * pass_drain_gate wait at it, and open_drain_gate lets them through. Each waiter is counted and
 * announced on the condition variable, so vantile_core_test_wait_drain_blocked can tell when
 * enough callers have arrived.
 */
#include "bound/drain_gate.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "vantile_core/bound_hooks.h"

namespace vantile_core::bound {
namespace {

constexpr auto kLongestHold = std::chrono::seconds(60);

struct Gate {
  std::mutex mutex;
  std::condition_variable changed;
  bool held = false;
  std::uint64_t openings = 0;  // lets a waiter tell its own opening from a later hold
  std::uint32_t waiting = 0;
};

Gate& the_gate() {
  // Allocated and never freed, so the gate outlives static destruction.
  static Gate* gate = new Gate;
  return *gate;
}

}  // namespace

void pass_drain_gate() {
  Gate& gate = the_gate();
  std::unique_lock lock(gate.mutex);
  if (!gate.held) return;
  // The wait is keyed on the opening count, not on held. If the gate is opened and then held again
  // before this thread wakes, the count has gone from 3 to 4, so the thread still passes.
  const std::uint64_t opening = gate.openings;
  ++gate.waiting;
  gate.changed.notify_all();
  gate.changed.wait_for(lock, kLongestHold, [&] { return gate.openings != opening; });
  --gate.waiting;
}

std::uint32_t open_drain_gate() {
  Gate& gate = the_gate();
  std::lock_guard lock(gate.mutex);
  const std::uint32_t waiting = gate.waiting;
  gate.held = false;
  ++gate.openings;
  gate.changed.notify_all();
  return waiting;
}

}  // namespace vantile_core::bound

using namespace vantile_core::bound;

void vantile_core_test_hold_drain(void) {
  Gate& gate = the_gate();
  std::lock_guard lock(gate.mutex);
  gate.held = true;
}

int32_t vantile_core_test_wait_drain_blocked(uint32_t callers, uint32_t timeout_ms) {
  Gate& gate = the_gate();
  std::unique_lock lock(gate.mutex);
  const bool reached = gate.changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                             [&] { return gate.waiting >= callers; });
  return reached ? 0 : -1;
}

uint32_t vantile_core_test_release_drain(void) { return open_drain_gate(); }
