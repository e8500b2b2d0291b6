#pragma once

// A failed operating-system call as the extractor passes it up: the kind that
// selects the exit code, the system's own code and its display text
// ("<system message> (os error N)").

#include <cstdint>
#include <string>

namespace vantile::unzipper {

enum class SystemErrorKind {
  NotFound,      // the file or one of its directories is missing
  InvalidInput,  // the system refused a parameter
  Other,
};

struct SystemError {
  SystemErrorKind kind = SystemErrorKind::Other;
  std::uint32_t code = 0;
  std::string text;
};

// The error the system reports for `code` (a Win32 error code on Windows, an
// errno value elsewhere).
SystemError system_error(std::uint32_t code);

// The calling thread's last error (GetLastError() or errno).
SystemError last_system_error();

}  // namespace vantile::unzipper
