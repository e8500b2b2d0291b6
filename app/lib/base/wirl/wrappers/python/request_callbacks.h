#pragma once

// The callbacks through which the library ends requests and reports
// invalidations. Each runs on a library thread, takes the interpreter lock
// itself and never returns an error: a failure goes to sys.unraisablehook
// under "wirl." and the callback's name. A request's terminal callback drops
// the context reference that the request method added, whatever happened.

#include "vantile_wirl.h"

namespace wirl {

WirlUnaryCallbacks unary_callbacks(void* future);
WirlStreamCallbacks stream_callbacks(void* queue);

// Calls the handler (the context) with no arguments; its result is dropped.
extern "C" void invalidation_handler(void* handler);

}  // namespace wirl
