#pragma once

// Display texts of Windows error codes, as every program of the system shows
// them.

#include <windows.h>

#include <cstdint>
#include <string>

namespace vantile::win {

// The system's message text for a Win32 error code or an HRESULT, without its
// trailing line break; empty when the system has none.
std::string system_message(DWORD code);

// As system_message, but from the message table of a module already loaded
// into this process (for codes that a component keeps in its own table, such
// as "winhttp.dll"); empty when the module is not loaded or has no text for
// the code.
std::string module_message(const wchar_t* module_name, DWORD code);

// "<system message> (os error N)": a Win32 error code in a display text;
// "os error N" alone when the system has no message for the code.
std::string os_error_text(DWORD code);

// The HRESULT that carries a Windows error code: 0x80070000 | (code & 0xFFFF)
// for a positive code, the code itself otherwise (it is an HRESULT already).
constexpr std::int32_t hresult_from_win32(std::int32_t code) {
  return code > 0 ? static_cast<std::int32_t>(0x80070000u | (static_cast<std::uint32_t>(code) & 0xFFFFu))
                  : code;
}

// "<system message> (0xXXXXXXXX)", or "0xXXXXXXXX" alone when the system has
// no message: an HRESULT in a display text.
std::string hresult_text(std::int32_t hresult);

}  // namespace vantile::win
