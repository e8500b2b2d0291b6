#pragma once

// What every program of the system does first on its main thread.

namespace vantile::platform {

// Names the calling (main) thread "main" and, on Windows, reserves a stack
// guarantee of 0x5000 bytes so a stack overflow can still be reported.
void start_main_thread() noexcept;

}  // namespace vantile::platform
