/*
 * On POSIX, start_main_thread only names the calling thread "main".
 */
#include "vantile/platform/program_startup.h"
#include "vantile/platform/thread_name.h"

namespace vantile::platform {

void start_main_thread() noexcept { set_current_thread_name("main"); }

}  // namespace vantile::platform
