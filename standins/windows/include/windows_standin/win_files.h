#pragma once

// File search (kernel32) over the host's file system. "\\?\" followed by an
// absolute host path names that path; "\\?\" followed by anything else is
// not found. A path a test declared as a placeholder reports the attributes
// and reparse tag it was declared with.

#include "windows_standin/api.h"
#include "windows_standin/win_types.h"

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_REPARSE_POINT = 0x00000400;
inline constexpr DWORD FILE_ATTRIBUTE_OFFLINE = 0x00001000;
inline constexpr DWORD FILE_ATTRIBUTE_PINNED = 0x00080000;
inline constexpr DWORD FILE_ATTRIBUTE_UNPINNED = 0x00100000;
inline constexpr DWORD FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS = 0x00400000;

inline constexpr DWORD IO_REPARSE_TAG_MOUNT_POINT = 0xA0000003;
inline constexpr DWORD IO_REPARSE_TAG_SYMLINK = 0xA000000C;
inline constexpr DWORD IO_REPARSE_TAG_CLOUD = 0x9000001A;
inline constexpr DWORD IO_REPARSE_TAG_CLOUD_F = 0x9000F01A;
inline constexpr DWORD IO_REPARSE_TAG_CLOUD_MASK = 0x0000F000;

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;  // the reparse tag when the attributes hold FILE_ATTRIBUTE_REPARSE_POINT
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;

extern "C" {

// INVALID_HANDLE_VALUE with the last error set when nothing is found. The
// handle is closed with FindClose.
STANDIN_API HANDLE FindFirstFileW(LPCWSTR file_name, LPWIN32_FIND_DATAW find_data);
STANDIN_API BOOL FindClose(HANDLE find_handle);

}  // extern "C"
