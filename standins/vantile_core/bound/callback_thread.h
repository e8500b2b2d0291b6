// Where the library calls a caller's callback: by default from a thread of
// its own, so that every callback is also entered on a foreign thread.
#pragma once

#include <functional>

namespace vantile_core::bound {

inline constexpr char kCallbackThreadName[] = "vntcore-cb";

// Runs `call` on a new thread named kCallbackThreadName and waits for it, or
// on the calling thread when a test asked for that. Returns after `call`.
void deliver_callback(const std::function<void()>& call);

void set_callbacks_on_own_thread(bool own_thread);

}  // namespace vantile_core::bound
