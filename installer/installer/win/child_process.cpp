#include "installer/installer/win/child_process.h"

#include "installer/installer/native_string.h"
#include "vantile/win/unique_handle.h"
#include "vantile/win/wide_string.h"

namespace vantile::installer {

namespace {

using win::UniqueHandle;

bool is_usable(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  // FILE_TYPE_UNKNOWN is also a valid answer; only an error makes it unusable.
  ::SetLastError(ERROR_SUCCESS);
  return ::GetFileType(handle) != FILE_TYPE_UNKNOWN || ::GetLastError() == ERROR_SUCCESS;
}

// An inheritable handle for one of the child's standard streams: a copy of
// ours, or the null device in place of one we do not have.
std::expected<UniqueHandle, DWORD> child_standard_handle(DWORD which) {
  const HANDLE own = ::GetStdHandle(which);
  const HANDLE process = ::GetCurrentProcess();
  if (is_usable(own)) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(process, own, process, &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
      return std::unexpected(::GetLastError());
    return UniqueHandle(copy);
  }
  SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
  UniqueHandle null_device(::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                         OPEN_EXISTING, 0, nullptr));
  if (!null_device) return std::unexpected(::GetLastError());
  return null_device;
}

}  // namespace

std::expected<std::uint32_t, DWORD> run_command_status(const Command& command) {
  const std::optional<std::string> line =
      windows_command_line(path_text(command.program()), command.args());
  if (!line) return std::unexpected(static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  std::wstring wide_line = win::to_wide(*line);

  UniqueHandle streams[3];
  const DWORD kWhich[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; ++i) {
    auto handle = child_standard_handle(kWhich[i]);
    if (!handle) return std::unexpected(handle.error());
    streams[i] = std::move(*handle);
  }

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = streams[0].get();
  startup.hStdOutput = streams[1].get();
  startup.hStdError = streams[2].get();

  // The program is named apart from the command line, so the system never
  // searches for it elsewhere.
  const std::optional<std::filesystem::path>& directory = command.working_directory();
  PROCESS_INFORMATION started{};
  if (!::CreateProcessW(command.program().c_str(), wide_line.data(), nullptr, nullptr, TRUE, 0,
                        nullptr, directory ? directory->c_str() : nullptr, &startup, &started))
    return std::unexpected(::GetLastError());
  const UniqueHandle process(started.hProcess);
  const UniqueHandle thread(started.hThread);

  if (::WaitForSingleObject(process.get(), INFINITE) == WAIT_FAILED)
    return std::unexpected(::GetLastError());
  DWORD exit_code = 0;
  if (!::GetExitCodeProcess(process.get(), &exit_code)) return std::unexpected(::GetLastError());
  return exit_code;
}

}  // namespace vantile::installer
