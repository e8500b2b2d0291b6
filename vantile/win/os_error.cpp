/*
 * Turns Windows error codes into display text. FormatMessageW fetches the message from the system
 * or from a loaded module, and trailing line breaks and spaces are stripped. The public helpers
 * then append the number, or show the number alone when there is no message.
 */
#include "vantile/win/os_error.h"

#include <fmt/format.h>

#include "vantile/win/wide_string.h"

namespace vantile::win {

namespace {

// `source` is FORMAT_MESSAGE_FROM_SYSTEM or FORMAT_MESSAGE_FROM_HMODULE with
// its module.
std::string formatted_message(DWORD source, HMODULE module, DWORD code) {
  wchar_t buffer[2048];
  // FormatMessageW returns 0 on failure, which gives an empty view and so an empty message that
  // callers treat as none.
  const DWORD length = ::FormatMessageW(source | FORMAT_MESSAGE_IGNORE_INSERTS, module, code, 0, buffer,
                                        static_cast<DWORD>(std::size(buffer)), nullptr);
  std::wstring_view text(buffer, length);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
    text.remove_suffix(1);
  return to_utf8_lossy(text);
}

}  // namespace

std::string system_message(DWORD code) { return formatted_message(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code); }

std::string module_message(const wchar_t* module_name, DWORD code) {
  const HMODULE module = ::GetModuleHandleW(module_name);
  if (module == nullptr) return {};
  return formatted_message(FORMAT_MESSAGE_FROM_HMODULE, module, code);
}

std::string os_error_text(DWORD code) {
  const std::string message = system_message(code);
  if (message.empty()) return fmt::format("os error {}", code);
  return fmt::format("{} (os error {})", message, code);
}

std::string hresult_text(std::int32_t hresult) {
  // Reinterpreted as unsigned, so -2147024891 prints as 0x80070005 and reaches FormatMessageW as
  // that DWORD.
  const auto bits = static_cast<std::uint32_t>(hresult);
  const std::string message = system_message(bits);
  if (message.empty()) return fmt::format("0x{:08X}", bits);
  return fmt::format("{} (0x{:08X})", message, bits);
}

}  // namespace vantile::win
