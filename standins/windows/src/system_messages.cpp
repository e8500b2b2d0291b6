// The system's message texts for the codes this machine produces.

#include <cstring>
#include <cwchar>
#include <string_view>

#include "resource_tracker.h"
#include "windows.h"

using namespace windows_standin;

namespace {

constexpr DWORD kMessageNotFound = 317;

struct Message {
  DWORD code;
  std::wstring_view text;
};

// Win32 codes; an HRESULT of FACILITY_WIN32 finds its Win32 code's text.
constexpr Message kWin32Messages[] = {
    {2, L"The system cannot find the file specified."},
    {3, L"The system cannot find the path specified."},
    {5, L"Access is denied."},
    {6, L"The handle is invalid."},
    {8, L"Not enough memory resources are available to process this command."},
    {14, L"Not enough memory resources are available to complete this operation."},
    {87, L"The parameter is incorrect."},
    {122, L"The data area passed to a system call is too small."},
    {234, L"More data is available."},
    {259, L"No more data is available."},
    {267, L"The directory name is invalid."},
    {390, L"The operation is only supported on files under a cloud sync root."},
    {1018, L"Illegal operation attempted on a registry key that has been marked for deletion."},
    {1168, L"Element not found."},
    {1223, L"The operation was canceled by the user."},
    {1314, L"A required privilege is not held by the client."},
    {1349, L"The type of the token is inappropriate for its attempted use."},
    {1629, L"The data supplied is of the wrong type."},
    {1630, L"Data of this type is not supported."},
    {15601, L"The package could not be found."},
    {15700, L"The process has no package identity."},
};

// HRESULTs that are not plain Win32 codes, searched before the Win32 table.
constexpr Message kHresultMessages[] = {
    {0x80004002, L"No such interface supported"},
    {0x80004005, L"Unspecified error"},
    {0x8000000E, L"A method was called at an unexpected time."},
    {0x80040154, L"Class not registered"},
};

// Tries the exact code among the HRESULTs, then reduces a FACILITY_WIN32 HRESULT to its low 16
// bits and searches the Win32 table; e.g. 0x80070005 becomes 5 and finds "Access is denied." An
// unknown code gives an empty view.
std::wstring_view find_message(DWORD code) {
  for (const Message& message : kHresultMessages)
    if (message.code == code) return message.text;
  if ((code & 0xFFFF0000) == 0x80070000) code &= 0xFFFF;
  for (const Message& message : kWin32Messages)
    if (message.code == code) return message.text;
  return {};
}

}  // namespace

extern "C" {

DWORD FormatMessageW(DWORD flags, LPCVOID, DWORD message_id, DWORD, LPWSTR buffer, DWORD size,
                     void*) {
  // Only FORMAT_MESSAGE_FROM_SYSTEM is served; the source, language and argument parameters are
  // ignored.
  const std::wstring_view text = (flags & FORMAT_MESSAGE_FROM_SYSTEM) ? find_message(message_id)
                                                                     : std::wstring_view();
  // A missing text fails with kMessageNotFound and writes nothing to the buffer.
  if (text.empty()) {
    SetLastError(kMessageNotFound);
    return 0;
  }
  // System messages end with a line break.
  const std::wstring message = std::wstring(text) + L"\r\n";
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER, buffer is the address of an LPWSTR that receives a new
  // copy, which the caller frees as local memory through the tracker; size is not checked in this
  // path.
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    auto* copy = new wchar_t[message.size() + 1];
    std::wmemcpy(copy, message.c_str(), message.size() + 1);
    resource_tracker().add(copy, ResourceKind::local_memory, L"message text",
                           [copy] { delete[] copy; });
    *reinterpret_cast<LPWSTR*>(buffer) = copy;
  } else {
    // Size counts characters including the terminator; e.g. "Access is denied." plus CR LF is 19
    // characters, so size must be at least 20.
    if (message.size() + 1 > size) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    std::wmemcpy(buffer, message.c_str(), message.size() + 1);
  }
  // The returned count excludes the terminator but includes the trailing CR LF.
  return static_cast<DWORD>(message.size());
}

}  // extern "C"
