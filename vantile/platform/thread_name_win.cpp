#include <windows.h>

#include "vantile/platform/detail/thread_name_os.h"
#include "vantile/win/wide_string.h"

namespace vantile::platform::detail {

ThreadId current_thread_id() noexcept { return ::GetCurrentThreadId(); }

void set_os_thread_name(const std::string& name) noexcept {
  // Looked up at run time: the toolchain's headers do not declare it, and a
  // system without it simply shows no name in debuggers.
  using SetThreadDescriptionFn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  static const auto set_description = reinterpret_cast<SetThreadDescriptionFn>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetThreadDescription")));
  if (set_description != nullptr) set_description(::GetCurrentThread(), win::to_wide(name).c_str());
}

}  // namespace vantile::platform::detail
