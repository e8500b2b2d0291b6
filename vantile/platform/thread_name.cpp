#include "vantile/platform/thread_name.h"

#include <string>

#include "vantile/platform/detail/thread_name_os.h"

namespace vantile::platform {

namespace {

// Per-thread copy: reading it costs no system call, and a log line looks the
// name up for every record.
thread_local std::string g_thread_name;

// Static initialisation runs on the main thread.
const detail::ThreadId g_main_thread = detail::current_thread_id();

}  // namespace

void set_current_thread_name(std::string_view name) {
  g_thread_name.assign(name);
  detail::set_os_thread_name(g_thread_name);
}

std::string_view current_thread_name() noexcept { return g_thread_name; }

bool is_main_thread() noexcept { return detail::current_thread_id() == g_main_thread; }

}  // namespace vantile::platform
