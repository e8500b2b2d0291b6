#pragma once

// A unary request call lingers briefly for a quick answer before it returns.
//
// Handlers on this channel usually answer within microseconds. The caller
// made the request with its interpreter lock released; if it waits here for
// the answer, the answer is delivered (on the server's thread) before the
// caller goes on, and the caller is never put to sleep and woken again,
// which costs tens of microseconds on machines with slow cross-processor
// wake-ups. A slow answer simply arrives later, as it would anyway.

#include <chrono>

#include "call.h"

namespace vantile_wirl {

// Returns once the call's terminal callback has returned, or when the wait is
// over (100 microseconds unless changed), or at once when no handler thread
// takes the call within a few microseconds.
void wait_for_quick_answer(const Call& call);

// Zero turns the wait off.
void set_quick_answer_wait(std::chrono::microseconds wait);

}  // namespace vantile_wirl
