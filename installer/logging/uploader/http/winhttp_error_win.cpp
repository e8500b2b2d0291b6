/*
 * Builds the text shown for a WinHTTP failure. message_of looks the code up in winhttp.dll's
 * message table, then in the system's, then in a short built-in list. winhttp_error_text turns
 * that message into SystemError's display text and appends the certificate problems named by the
 * secure-failure flags.
 */
#include <windows.h>
#include <winhttp.h>

#include <fmt/format.h>

#include <string_view>

#include "installer/logging/uploader/http/winhttp_error.h"
#include "installer/logging/uploader/system_error.h"
#include "vantile/win/os_error.h"

namespace vantile::logging::http {
namespace {

// An empty result leaves SystemError with no message for the code, so only the number is shown.
std::string message_of(DWORD code) {
  // The first non-empty text wins, so for a code found in both tables the stack's message is
  // preferred over the system's.
  if (std::string text = win::module_message(L"winhttp.dll", code); !text.empty()) return text;
  if (std::string text = win::system_message(code); !text.empty()) return text;
  // Stacks without a message table (or a stripped one) still get a readable
  // text for the failures an upload meets most.
  switch (code) {
    case ERROR_WINHTTP_TIMEOUT: return "The operation timed out";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "The server name or address could not be resolved";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "A connection with the server could not be established";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "The connection with the server was reset";
    case ERROR_WINHTTP_INVALID_SERVER_RESPONSE: return "The server response could not be parsed";
    case ERROR_WINHTTP_REDIRECT_FAILED: return "The redirection failed";
    case ERROR_WINHTTP_SECURE_FAILURE: return "The server certificate was rejected";
    case ERROR_WINHTTP_SECURE_CHANNEL_ERROR: return "An error occurred in the secure channel support";
    case ERROR_WINHTTP_OPERATION_CANCELLED: return "The operation was cancelled";
    default: return {};
  }
}

}  // namespace

std::string winhttp_error_text(std::uint32_t code, std::uint32_t secure_flags) {
  std::string text = SystemError{code, message_of(code)}.display_text();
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
  // With INVALID_CA and CERT_REVOKED both set, the text gains " (certificate authority not
  // trusted, certificate revoked)", in the table's order. With flags of 0, nothing is appended.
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
