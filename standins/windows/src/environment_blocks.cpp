// Users' environment blocks (userenv).

#include <cstring>

#include "resource_tracker.h"
#include "tokens.h"
#include "userenv.h"
#include "world.h"

using namespace windows_standin;

extern "C" {

// Builds a block holding only the token user's USERSID variable and registers it with the resource
// tracker, so DestroyEnvironmentBlock can free it and an unfreed block shows up. The inherit flag
// only changes the tracked description that process creation later reports.
BOOL CreateEnvironmentBlock(LPVOID* environment, HANDLE token, BOOL inherit) {
  if (win32_call_fails(L"CreateEnvironmentBlock")) return FALSE;
  if (!environment) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // If the token handle can't be used for TOKEN_QUERY, FALSE is returned and no error code is set
  // here.
  auto owner = token_for_use(token, TOKEN_QUERY);
  if (!owner) return FALSE;
  // A Unicode block, each variable NUL-terminated, the block ending in an
  // empty one.
  const std::wstring variables = L"USERSID=" + owner->user_sid + L'\0' + L'\0';
  // The size counts both closing NULs: for a SID of 8 characters it is 8 + 8 + 2 = 18 wide
  // characters.
  auto* block = new wchar_t[variables.size()];
  std::memcpy(block, variables.data(), variables.size() * sizeof(wchar_t));
  resource_tracker().add(block, ResourceKind::environment_block,
                         owner->user_sid + (inherit ? L" with the caller's variables" : L""),
                         [block] { delete[] block; });
  *environment = block;
  return TRUE;
}

BOOL DestroyEnvironmentBlock(LPVOID environment) {
  // The call fails unless the tracker holds this pointer as an environment block.
  if (!resource_tracker().release(environment, ResourceKind::environment_block)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  return TRUE;
}

}  // extern "C"
