#include <windows.h>
#include <winhttp.h>

#include <fmt/format.h>

#include <iterator>
#include <string_view>

#include "installer/logging/uploader/http/winhttp_error.h"
#include "vantile/win/os_error.h"
#include "vantile/win/wide_string.h"

namespace vantile::logging::http {
namespace {

std::string message_of(DWORD code) {
  if (HMODULE module = ::GetModuleHandleW(L"winhttp.dll")) {
    wchar_t buffer[1024];
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module,
                                          code, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    std::wstring_view text(buffer, length);
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' '))
      text.remove_suffix(1);
    if (!text.empty()) return win::to_utf8_lossy(text);
  }
  std::string text = win::system_message(code);
  return text.empty() ? std::string("unknown error") : text;
}

}  // namespace

std::string winhttp_error_text(std::uint32_t code, std::uint32_t secure_flags) {
  std::string text = fmt::format("{} (os error {})", message_of(code), code);
  const struct {
    std::uint32_t flag;
    std::string_view meaning;
  } kCertificateProblems[] = {
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CA, "certificate authority not trusted"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_CN_INVALID, "certificate name does not match the host"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_DATE_INVALID, "certificate expired or not yet valid"},
      {WINHTTP_CALLBACK_STATUS_FLAG_INVALID_CERT, "invalid certificate"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REVOKED, "certificate revoked"},
      {WINHTTP_CALLBACK_STATUS_FLAG_CERT_REV_FAILED, "revocation check failed"},
  };
  std::string problems;
  for (const auto& problem : kCertificateProblems) {
    if (!(secure_flags & problem.flag)) continue;
    if (!problems.empty()) problems += ", ";
    problems += problem.meaning;
  }
  if (!problems.empty()) text += fmt::format(" ({})", problems);
  return text;
}

}  // namespace vantile::logging::http
