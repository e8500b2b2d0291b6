#pragma once

// Running a child process to completion.

#include <windows.h>

#include <cstdint>
#include <expected>

#include "installer/installer/command.h"

namespace vantile::installer {

// Starts the command and waits for it without a time limit. Each of the
// child's standard streams is this process's own, or the null device when
// this process has none there (a missing handle, or one whose file type the
// system cannot tell). Returns the full 32-bit exit code, or the Win32 error
// that kept the child from starting.
std::expected<std::uint32_t, DWORD> run_command_status(const Command& command);

}  // namespace vantile::installer
