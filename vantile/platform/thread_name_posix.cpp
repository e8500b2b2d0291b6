#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "vantile/platform/detail/thread_name_os.h"

namespace vantile::platform::detail {

ThreadId current_thread_id() noexcept { return static_cast<ThreadId>(::syscall(SYS_gettid)); }

void set_os_thread_name(const std::string& name) noexcept {
  // Linux keeps at most 15 bytes; the full name stays in our own copy.
  ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

}  // namespace vantile::platform::detail
