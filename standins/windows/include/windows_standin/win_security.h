/*
 * Declares the advapi32 subset for SIDs, access tokens and security descriptors. It holds token
 * and standard rights, entry inheritance flags, three well-known SID kinds and the token
 * enumerations, plus the TOKEN_USER and absolute SECURITY_DESCRIPTOR layouts. A descriptor is
 * prepared with InitializeSecurityDescriptor at SECURITY_DESCRIPTOR_REVISION, and then its access
 * list is attached with SetSecurityDescriptorDacl. CreateProcessAsUserW names STARTUPINFOW and
 * PROCESS_INFORMATION with the struct keyword, so this header compiles without including
 * win_kernel.h.
 */
#pragma once

// Security identifiers, access tokens and security descriptors (advapi32).

#include "windows_standin/api.h"
#include "windows_standin/win_types.h"

// A buffer of this many bytes holds any SID. CreateWellKnownSid takes sid_size in and out, so a
// 68-byte buffer is always enough.
inline constexpr DWORD SECURITY_MAX_SID_SIZE = 68;
inline constexpr DWORD SECURITY_DESCRIPTOR_REVISION = 1;

// Token rights are single bits, combined for OpenProcessToken and DuplicateTokenEx.
inline constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
inline constexpr DWORD TOKEN_DUPLICATE = 0x0002;
inline constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
inline constexpr DWORD TOKEN_QUERY = 0x0008;

// Standard rights sit in the upper half of ACCESS_MASK. DELETE|READ_CONTROL|WRITE_DAC|WRITE_OWNER
// = 0xF0000, and KEY_ALL_ACCESS 0xF003F is that plus the key-specific bits 0x3F.
inline constexpr ACCESS_MASK DELETE = 0x00010000;
inline constexpr ACCESS_MASK READ_CONTROL = 0x00020000;
inline constexpr ACCESS_MASK WRITE_DAC = 0x00040000;
inline constexpr ACCESS_MASK WRITE_OWNER = 0x00080000;

// These are inheritance bits of an access entry's flags byte. Registry keys are containers, so
// CONTAINER_INHERIT_ACE is the bit that carries an entry down to subkeys.
inline constexpr BYTE OBJECT_INHERIT_ACE = 0x1;
inline constexpr BYTE CONTAINER_INHERIT_ACE = 0x2;
inline constexpr DWORD NO_INHERITANCE = 0x0;

// The enumerators carry the SDK's numbers, which are not consecutive, so they must keep these
// explicit values.
enum WELL_KNOWN_SID_TYPE {
  WinLocalSystemSid = 22,
  WinBuiltinAdministratorsSid = 26,
  WinBuiltinUsersSid = 27,
};

// With TokenUser, Win32 GetTokenInformation fills a TOKEN_USER whose Sid points into the same
// buffer. When the buffer is too small it reports ERROR_INSUFFICIENT_BUFFER and the needed size in
// return_length.
enum TOKEN_INFORMATION_CLASS { TokenUser = 1 };
enum SECURITY_IMPERSONATION_LEVEL {
  SecurityAnonymous,
  SecurityIdentification,
  SecurityImpersonation,
  SecurityDelegation,
};
// These start at 1, as in the SDK.
enum TOKEN_TYPE { TokenPrimary = 1, TokenImpersonation = 2 };

struct SID_AND_ATTRIBUTES {
  PSID Sid;
  DWORD Attributes;
};
struct TOKEN_USER {
  SID_AND_ATTRIBUTES User;
};

// An access list is opaque here; SetEntriesInAclW makes one and LocalFree
// releases it.
struct ACL;
using PACL = ACL*;

// The absolute form of a security descriptor.
struct SECURITY_DESCRIPTOR {
  BYTE Revision;
  BYTE Sbz1;
  WORD Control;
  PSID Owner;
  PSID Group;
  PACL Sacl;
  PACL Dacl;
};
// Bits of SECURITY_DESCRIPTOR::Control. SetSecurityDescriptorDacl's dacl_present and
// dacl_defaulted arguments correspond to these two bits.
inline constexpr WORD SE_DACL_PRESENT = 0x0004;
inline constexpr WORD SE_DACL_DEFAULTED = 0x0008;

extern "C" {

STANDIN_API HANDLE GetCurrentProcessToken();
STANDIN_API BOOL OpenProcessToken(HANDLE process, DWORD desired_access, PHANDLE token);
STANDIN_API BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS information_class,
                                     LPVOID information, DWORD length, PDWORD return_length);
STANDIN_API BOOL DuplicateTokenEx(HANDLE existing_token, DWORD desired_access,
                                  LPSECURITY_ATTRIBUTES token_attributes,
                                  SECURITY_IMPERSONATION_LEVEL impersonation_level,
                                  TOKEN_TYPE token_type, PHANDLE new_token);
STANDIN_API BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR application_name, LPWSTR command_line,
                                      LPSECURITY_ATTRIBUTES process_attributes,
                                      LPSECURITY_ATTRIBUTES thread_attributes,
                                      BOOL inherit_handles, DWORD creation_flags,
                                      LPVOID environment, LPCWSTR current_directory,
                                      struct STARTUPINFOW* startup_info,
                                      struct PROCESS_INFORMATION* process_information);

STANDIN_API BOOL CreateWellKnownSid(WELL_KNOWN_SID_TYPE type, PSID domain_sid, PSID sid,
                                    DWORD* sid_size);
STANDIN_API BOOL IsWellKnownSid(PSID sid, WELL_KNOWN_SID_TYPE type);

STANDIN_API BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
STANDIN_API BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL dacl_present,
                                           PACL dacl, BOOL dacl_defaulted);

}  // extern "C"
