#pragma once

// The error of log file and compressor operations, carried as a value.

#include <cstdint>
#include <string>

namespace vantile::logging {

struct IoError {
  std::string text;           // display text, e.g. "Access is denied. (os error 5)"
  std::int32_t os_code = 0;   // 0 when the operating system was not involved
  bool already_exists = false;
};

// An operating-system error code (errno, or a Win32 code on Windows) as
// "<system message> (os error N)". "Already exists" covers EEXIST and the
// Win32 codes 80 and 183.
IoError os_io_error(std::int32_t code);

// The calling thread's last error (errno, or GetLastError() on Windows).
IoError last_os_io_error();

}  // namespace vantile::logging
