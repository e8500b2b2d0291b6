#include "modules/quirr/launch_as_user.h"

#include <userenv.h>
#include <windows.h>

#include <cwchar>
#include <vector>

#include "modules/common/failure_code.h"
#include "modules/quirr/explorer_search.h"
#include "modules/quirr/quirr_errors.h"
#include "vantile/win/unique_owners.h"

namespace quirr {

namespace {

constexpr std::size_t kCommandLineBufferSize = 32768;

// Windows counts command lines in UTF-16 code units; on hosts with a 32-bit
// wchar_t a character outside the BMP takes two of them.
std::size_t utf16_length(std::wstring_view text) {
  if constexpr (sizeof(wchar_t) == 2) return text.size();
  std::size_t length = 0;
  for (wchar_t c : text) length += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
  return length;
}

// The environment block of the token's user, without the caller's own
// variables; empty when it cannot be built (the new process then gets the
// caller's environment).
vantile::win::UniqueEnvironmentBlock user_environment(HANDLE token) {
  LPVOID block = nullptr;
  if (!::CreateEnvironmentBlock(&block, token, FALSE)) return {};
  return vantile::win::UniqueEnvironmentBlock(block);
}

DWORD creation_flags_for(const vantile::win::UniqueEnvironmentBlock& environment) {
  return environment ? CREATE_UNICODE_ENVIRONMENT : 0;
}

}  // namespace

std::uint32_t launch_command_line_as_logged_in_user(const std::wstring& command_line,
                                                    bool as_logged_in_user) {
  const std::size_t length = utf16_length(command_line);
  if (length >= kCommandLineBufferSize)
    throw BadCommandLineArgumentError("Command line size is greater than the max allowed of " +
                                      std::to_string(kCommandLineBufferSize) +
                                      ". Given: " + std::to_string(length));

  // Process creation may write into the buffer; the caller's text stays as
  // it is. The copy ends at the text's first NUL.
  std::vector<wchar_t> buffer(kCommandLineBufferSize, L'\0');
  std::wcsncpy(buffer.data(), command_line.c_str(), kCommandLineBufferSize - 1);

  STARTUPINFOW startup_info{};
  startup_info.cb = sizeof(startup_info);
  PROCESS_INFORMATION process_information{};

  // Each branch frees its environment block as it ends; on a failure, once
  // the creation's error code has been read.
  if (as_logged_in_user) {
    vantile::win::UniqueHandle token = duplicate_explorer_token();
    vantile::win::UniqueEnvironmentBlock environment = user_environment(token.get());
    if (!::CreateProcessAsUserW(token.get(), nullptr, buffer.data(), nullptr, nullptr, FALSE,
                                creation_flags_for(environment), environment.get(), nullptr,
                                &startup_info, &process_information))
      vantile::modules::throw_last_error();
  } else {
    vantile::win::UniqueEnvironmentBlock environment = user_environment(::GetCurrentProcessToken());
    if (!::CreateProcessW(nullptr, buffer.data(), nullptr, nullptr, FALSE,
                          creation_flags_for(environment), environment.get(), nullptr,
                          &startup_info, &process_information))
      throw CreateProcessAsUserError("Failed to create process as the current user: HRESULT: " +
                                     std::to_string(::GetLastError()));
  }

  vantile::win::UniqueHandle process(process_information.hProcess);
  vantile::win::UniqueHandle thread(process_information.hThread);
  return process_information.dwProcessId;
}

}  // namespace quirr
