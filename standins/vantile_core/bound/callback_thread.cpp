#include "bound/callback_thread.h"

#include <pthread.h>

#include <atomic>
#include <system_error>
#include <thread>

#include "vantile_core/bound_hooks.h"

namespace vantile_core::bound {
namespace {

std::atomic<bool> callbacks_on_own_thread{true};

}  // namespace

void deliver_callback(const std::function<void()>& call) {
  if (!callbacks_on_own_thread.load()) {
    call();
    return;
  }
  try {
    std::thread thread([&call] {
      pthread_setname_np(pthread_self(), kCallbackThreadName);
      call();
    });
    thread.join();
  } catch (const std::system_error&) {
    // No thread to be had: the callback still has to come, so it comes from
    // here rather than never.
    call();
  }
}

void set_callbacks_on_own_thread(bool own_thread) { callbacks_on_own_thread = own_thread; }

}  // namespace vantile_core::bound

void vantile_core_test_set_callback_thread(uint32_t own_thread) {
  vantile_core::bound::set_callbacks_on_own_thread(own_thread != 0);
}
