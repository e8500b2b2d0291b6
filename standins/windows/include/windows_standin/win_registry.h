#pragma once

// The registry (advapi32): keys in the 32-bit and the 64-bit view, each with
// its own access list, and their values.
//
// Sizes follow Windows: names are counted in characters, data in bytes. A
// wide character is 4 bytes here and 2 on Windows, so for the text types
// (REG_SZ, REG_EXPAND_SZ, REG_MULTI_SZ) every byte count a call takes or
// returns is converted: the caller's figure is in host wchar_t units times
// sizeof(wchar_t), the stored data and every limit are UTF-16, as on Windows.
// A 1024-byte buffer on Windows is wchar_t[512] in both places.

#include "windows_standin/api.h"
#include "windows_standin/win_types.h"

#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002)))

inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_CREATE_LINK = 0x0020;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
inline constexpr REGSAM KEY_READ = 0x20019;
inline constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Type restrictions and options of RegGetValueW.
inline constexpr DWORD RRF_RT_REG_NONE = 0x00000001;
inline constexpr DWORD RRF_RT_REG_SZ = 0x00000002;
inline constexpr DWORD RRF_RT_REG_EXPAND_SZ = 0x00000004;
inline constexpr DWORD RRF_RT_REG_BINARY = 0x00000008;
inline constexpr DWORD RRF_RT_REG_DWORD = 0x00000010;
inline constexpr DWORD RRF_RT_REG_MULTI_SZ = 0x00000020;
inline constexpr DWORD RRF_RT_REG_QWORD = 0x00000040;
inline constexpr DWORD RRF_RT_ANY = 0x0000FFFF;
inline constexpr DWORD RRF_NOEXPAND = 0x10000000;
inline constexpr DWORD RRF_ZEROONFAILURE = 0x20000000;

inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

extern "C" {

STANDIN_API LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR key_class,
                                    DWORD options, REGSAM desired, const SECURITY_ATTRIBUTES* attributes,
                                    PHKEY result, LPDWORD disposition);
STANDIN_API LSTATUS RegCloseKey(HKEY key);
STANDIN_API LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM desired,
                                  PHKEY result);

// A null sub_key reads the value of key itself. type and data may be null.
// Without RRF_NOEXPAND a REG_EXPAND_SZ value is read as REG_SZ, its %NAME%
// references expanded from the calling process's environment.
STANDIN_API LSTATUS RegGetValueW(HKEY key, LPCWSTR sub_key, LPCWSTR value, DWORD flags,
                                 LPDWORD type, PVOID data, LPDWORD data_size);
STANDIN_API LSTATUS RegSetValueExW(HKEY key, LPCWSTR value_name, DWORD reserved, DWORD type,
                                   const BYTE* data, DWORD data_size);

// name_size: the buffer's characters in, the name's characters (without the
// terminator) out. ERROR_NO_MORE_ITEMS past the last entry.
STANDIN_API LSTATUS RegEnumKeyExW(HKEY key, DWORD index, LPWSTR name, LPDWORD name_size,
                                  LPDWORD reserved, LPWSTR key_class, LPDWORD class_size,
                                  PFILETIME last_write_time);
STANDIN_API LSTATUS RegEnumValueW(HKEY key, DWORD index, LPWSTR value_name, LPDWORD name_size,
                                  LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD data_size);

}  // extern "C"
