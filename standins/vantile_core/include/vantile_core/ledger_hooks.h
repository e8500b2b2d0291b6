/* Test hooks of the stand-in core library (not part of its interface): the
 * ownership ledger. Every handle, string and buffer the library hands out is
 * entered under a kind ("engine", "event", "context", "string", ...) and
 * leaves the ledger when the matching free or destroy function takes it back.
 * Taking back something that is not live (freed twice, or never handed out)
 * is a fault: the call does nothing else, and the ledger keeps a line about
 * it. Tests read the ledger through ctypes, or by linking. */
#ifndef VANTILE_CORE_LEDGER_HOOKS_H
#define VANTILE_CORE_LEDGER_HOOKS_H

#include <stddef.h>
#include <stdint.h>

#include "vantile_core/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* How many things of `kind` (NUL-terminated) are live; a null kind counts
 * every kind. */
VANTILE_CORE_API uint64_t vantile_core_test_live_count(const char* kind);

/* How many faults the ledger has seen since the last reset. */
VANTILE_CORE_API uint64_t vantile_core_test_fault_count(void);

/* Copies the text of fault `index` (oldest first), NUL-terminated and cut to
 * fit `capacity`, and returns its full length; -1 when there is no such fault. */
VANTILE_CORE_API int64_t vantile_core_test_fault_text(uint64_t index, char* buffer,
                                                      uint64_t capacity);

/* Forgets the faults (live entries stay: they are still owed back). */
VANTILE_CORE_API void vantile_core_test_clear_faults(void);

#ifdef __cplusplus
}
#endif

#endif
