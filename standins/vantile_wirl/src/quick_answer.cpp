#include "quick_answer.h"

#include <atomic>

#include "spin.h"

namespace vantile_wirl {
namespace {

std::atomic<int64_t> g_wait_microseconds{100};

}  // namespace

void wait_for_quick_answer(const Call& call) {
  auto wait = std::chrono::microseconds(g_wait_microseconds.load(std::memory_order_relaxed));
  spin_until([&] { return call.ended.load(std::memory_order_acquire); }, wait);
}

void set_quick_answer_wait(std::chrono::microseconds wait) {
  g_wait_microseconds.store(wait.count() < 0 ? 0 : wait.count(), std::memory_order_relaxed);
}

}  // namespace vantile_wirl
