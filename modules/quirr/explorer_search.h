#pragma once

// Finding the logged-in user: the shell process ("EXPLORER.EXE") of the
// console session, or of the first other session that runs one, and a
// primary token made from its token.

#include <windows.h>

#include <vector>

#include "vantile/win/unique_handle.h"

namespace quirr {

// Sessions in search order: the Active ones, then Connected, then
// Disconnected, each in enumeration order; empty when enumeration fails.
std::vector<DWORD> list_candidate_sessions();

// Fills pids with the explorer processes of the session, in the order of the
// system's process list; returns whether it found any.
bool find_explorer_pids(DWORD session, std::vector<DWORD>& pids);

// The active console session first, then the candidates: fills pids from the
// first session that runs an explorer process.
bool find_logged_in_explorer_pids(std::vector<DWORD>& pids);

// A new primary token of the logged-in user, owned by the caller. Raises
// ExplorerProcessPIDError or TokenDuplicationError.
vantile::win::UniqueHandle duplicate_explorer_token();

}  // namespace quirr
