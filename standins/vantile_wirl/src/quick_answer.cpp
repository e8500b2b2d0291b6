#include "quick_answer.h"

#include <algorithm>
#include <atomic>

#include "spin.h"

namespace vantile_wirl {
namespace {

std::atomic<int64_t> g_wait_microseconds{100};

// A handler thread that is awake takes a call within a microsecond or two.
// One that is asleep, or not running on a busy machine, takes far longer:
// then waiting would only keep a processor from it.
constexpr auto kTakeLimit = std::chrono::microseconds(10);

}  // namespace

void wait_for_quick_answer(const Call& call) {
  auto wait = std::chrono::microseconds(g_wait_microseconds.load(std::memory_order_relaxed));
  if (wait.count() == 0) return;
  bool taken = spin_until(
      [&] {
        return call.taken.load(std::memory_order_acquire) ||
               call.ended.load(std::memory_order_acquire);
      },
      std::min(wait, kTakeLimit));
  if (taken) spin_until([&] { return call.ended.load(std::memory_order_acquire); }, wait);
}

void set_quick_answer_wait(std::chrono::microseconds wait) {
  g_wait_microseconds.store(wait.count() < 0 ? 0 : wait.count(), std::memory_order_relaxed);
}

}  // namespace vantile_wirl
