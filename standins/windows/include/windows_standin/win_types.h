#pragma once

// Basic Win32 types, error codes and structures, as the SDK names them. Wide
// characters are the host's wchar_t: UTF-32 here, where Windows has UTF-16.

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned int;
using UINT32 = std::uint32_t;
using ULONG = std::uint32_t;
using LONG = std::int32_t;
using LONGLONG = std::int64_t;
using INT = int;
using BOOL = int;
using HRESULT = std::int32_t;
using LSTATUS = LONG;
using ULONG_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WCHAR = wchar_t;
using LPWSTR = wchar_t*;
using PWSTR = wchar_t*;
using LPCWSTR = const wchar_t*;
using PCWSTR = const wchar_t*;
using LPVOID = void*;
using PVOID = void*;
using LPCVOID = const void*;
using LPDWORD = DWORD*;
using PDWORD = DWORD*;
using LPBYTE = BYTE*;
using HANDLE = void*;
using PHANDLE = HANDLE*;
using HLOCAL = void*;
using PSID = void*;
using PSECURITY_DESCRIPTOR = void*;
using ACCESS_MASK = DWORD;
using REGSAM = ACCESS_MASK;
using SECURITY_INFORMATION = DWORD;
// HKEY__ is declared but never defined, so HKEY is a pointer type of its own that doesn't convert
// to or from HANDLE without a cast. HKEY_LOCAL_MACHINE is made by casting a constant to it.
struct HKEY__;
using HKEY = HKEY__*;
using PHKEY = HKEY*;
struct HWND__;
using HWND = HWND__*;

// BOOL is int, so any nonzero result counts as true. Comparing with TRUE matches only 1.
inline constexpr BOOL TRUE = 1;
inline constexpr BOOL FALSE = 0;
inline constexpr DWORD MAX_PATH = 260;
// As a timeout, INFINITE means wait without limit.
inline constexpr DWORD INFINITE = 0xFFFFFFFF;

// -1 goes through intptr_t, so every bit of the pointer is set. This is a different value from a
// null handle, which some calls return on failure instead.
#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

// Win32 error codes.
inline constexpr DWORD ERROR_SUCCESS = 0;
// These are Win32's numbers. They have to stay as on Windows because HRESULT_CODE recovers them
// from FACILITY_WIN32 HRESULTs.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
inline constexpr DWORD ERROR_ACCESS_DENIED = 5;
inline constexpr DWORD ERROR_INVALID_HANDLE = 6;
inline constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
inline constexpr DWORD ERROR_OUTOFMEMORY = 14;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_MORE_DATA = 234;
inline constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
inline constexpr DWORD ERROR_DIRECTORY = 267;
inline constexpr DWORD ERROR_CLOUD_FILE_NOT_UNDER_SYNC_ROOT = 390;
inline constexpr DWORD ERROR_KEY_DELETED = 1018;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;
inline constexpr DWORD ERROR_CANCELLED = 1223;
inline constexpr DWORD ERROR_UNKNOWN_REVISION = 1305;
inline constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;
inline constexpr DWORD ERROR_INVALID_SECURITY_DESCR = 1338;
inline constexpr DWORD ERROR_DATATYPE_MISMATCH = 1629;
inline constexpr DWORD ERROR_UNSUPPORTED_TYPE = 1630;
inline constexpr DWORD ERROR_BAD_TOKEN_TYPE = 1349;
inline constexpr DWORD APPMODEL_ERROR_NO_PACKAGE = 15700;

// HRESULTs.
inline constexpr HRESULT S_OK = 0;
// Failure HRESULTs have the top bit set, so as int32 they are negative. For example,
// E_ACCESSDENIED 0x80070005 is facility 7 (Win32) around code 5, and HRESULT_CODE gives 0x80070005
// & 0xFFFF = 5 = ERROR_ACCESS_DENIED.
inline constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002);
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005);
inline constexpr HRESULT E_ILLEGAL_METHOD_CALL = static_cast<HRESULT>(0x8000000E);
inline constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005);
inline constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154);

// Only the sign decides. S_OK and any positive code count as success.
inline constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
inline constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// The code part of an HRESULT: a Win32 error code for FACILITY_WIN32.
inline constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFF; }

// Only the whole 64-bit number; the SDK's halves are not used here.
union LARGE_INTEGER {
  LONGLONG QuadPart;
};

// Win32 stores a 64-bit count of 100-nanosecond intervals since 1601 in two halves. The whole
// value is high << 32 | low.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
using PFILETIME = FILETIME*;

// By Win32 convention nLength is set to sizeof(SECURITY_ATTRIBUTES). lpSecurityDescriptor may
// point to a SECURITY_DESCRIPTOR from win_security.h.
struct SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// 4 + 2 + 2 + 8 = 16 bytes, in the SDK's field order.
struct GUID {
  std::uint32_t Data1;
  std::uint16_t Data2;
  std::uint16_t Data3;
  std::uint8_t Data4[8];
};
using CLSID = GUID;
using IID = GUID;

// CLSCTX_ALL 0x17 covers 0x1 and 0x4, plus bits 0x2 and 0x10 that have no name here.
inline constexpr DWORD CLSCTX_INPROC_SERVER = 0x1;
inline constexpr DWORD CLSCTX_LOCAL_SERVER = 0x4;
inline constexpr DWORD CLSCTX_ALL = 0x17;

// Compares field by field and Data4 byte by byte. Two GUIDs are equal only when all 16 bytes
// match.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}
