#pragma once

// Texts of WinHTTP failures: "<message> (os error N)", where the message
// comes from the HTTP stack's own message table (its 12000-range codes are
// not in the system's), or "os error N" alone when there is none; what the
// stack said about a rejected server certificate is appended.

#include <cstdint>
#include <string>

namespace vantile::logging::http {

// `secure_flags`: the WINHTTP_CALLBACK_STATUS_FLAG_* bits of a secure
// failure, or 0.
std::string winhttp_error_text(std::uint32_t code, std::uint32_t secure_flags);

}  // namespace vantile::logging::http
