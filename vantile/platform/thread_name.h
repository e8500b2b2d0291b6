#pragma once

// Names of threads as the loggers show them. A name set here is kept for the
// thread's life and also handed to the system so debuggers show it.

#include <string_view>

namespace vantile::platform {

// Names the calling thread. Call once, early in the thread.
void set_current_thread_name(std::string_view name);

// The calling thread's name; empty when it was never named.
std::string_view current_thread_name() noexcept;

// True on the process's main thread (the one that ran static initialisation).
bool is_main_thread() noexcept;

}  // namespace vantile::platform
