#pragma once

#include <cstdint>
#include <string>

namespace quirr {

// Starts the command line as the logged-in user (with that user's token and
// environment), or as the caller, and returns the new process's id without
// waiting for it. Command lines of 32768 or more UTF-16 code units are
// refused.
std::uint32_t launch_command_line_as_logged_in_user(const std::wstring& command_line,
                                                    bool as_logged_in_user);

}  // namespace quirr
