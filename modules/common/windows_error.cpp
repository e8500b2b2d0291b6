/*
 * Builds the OSError that the header describes. It uses the system message for the code, picks
 * errno from a short table and sets winerror on the instance before raising it with its own type.
 */
#include "modules/common/windows_error.h"

#include <Python.h>

#include <cerrno>

#include "vantile/win/unique_owners.h"

namespace vantile::modules {

namespace {

// The errno the Windows interpreter gives the commonest codes (an HRESULT of
// FACILITY_WIN32 counts as its Win32 code); it picks OSError's subclass.
int errno_for_windows_error(HRESULT code) {
  auto bits = static_cast<std::uint32_t>(code);
  // An HRESULT of the form 0x8007xxxx is cut to its low 16 bits, so 0x80070005 becomes
  // ERROR_ACCESS_DENIED and gives EACCES.
  if ((bits & 0xFFFF0000u) == 0x80070000u) bits &= 0xFFFFu;
  switch (bits) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    default:
      // Every other code, including HRESULTs that are not Win32 codes, maps to EINVAL.
      return EINVAL;
  }
}

PyObject* system_message(HRESULT code) {
  wchar_t* text = nullptr;
  DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(code), 0, reinterpret_cast<LPWSTR>(&text), 0, nullptr);
  // When the system has no text for the code, the message falls back to the code in hex.
  if (length == 0) return PyUnicode_FromFormat("Windows Error 0x%x", static_cast<unsigned>(code));
  vantile::win::Unique<wchar_t*, vantile::win::LocalMemoryTraits<wchar_t*>> owned(text);
  while (length > 0 && (text[length - 1] <= L' ' || text[length - 1] == L'.')) --length;
  return PyUnicode_FromWideChar(text, length);
}

}  // namespace

void set_os_error_from_windows_error(HRESULT code) {
  PyObject* message = system_message(code);
  if (!message) return;
  // OSError built from errno and message picks its subclass from errno, so ENOENT gives
  // FileNotFoundError; "N" hands the message reference to the call.
  PyObject* error = PyObject_CallFunction(PyExc_OSError, "iN", errno_for_windows_error(code), message);
  if (!error) return;
  PyObject* winerror = PyLong_FromLong(code);
  if (winerror && PyObject_SetAttrString(error, "winerror", winerror) == 0)
    PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error)), error);
  Py_XDECREF(winerror);
  Py_DECREF(error);
}

}  // namespace vantile::modules
