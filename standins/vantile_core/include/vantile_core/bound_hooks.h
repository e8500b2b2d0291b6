/* Test hooks of the stand-in's bound half (not part of the library's
 * interface, culmo_core.h, which describes what each function does). Tests
 * reach them through ctypes, or by linking. Ownership is read through
 * ledger_hooks.h. */
#ifndef VANTILE_CORE_BOUND_HOOKS_H
#define VANTILE_CORE_BOUND_HOOKS_H

#include <stdint.h>

#include "vantile_core/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- The call journal (format in culmo_core.h). The newest 4096 lines are
 * kept. ---- */

/* Lines journalled since the last clear (also those no longer kept). */
VANTILE_CORE_API uint64_t vantile_core_test_journal_count(void);

/* Copies line `back` (0 the newest), NUL-terminated and cut to fit
 * `capacity`, and returns its full length; -1 when no such line is kept. */
VANTILE_CORE_API int64_t vantile_core_test_journal_line(uint64_t back, char* buffer,
                                                        uint64_t capacity);

VANTILE_CORE_API void vantile_core_test_journal_clear(void);

/* ---- Callback threads ---- */

/* 1 (the default): callbacks come from a thread of the stand-in's own,
 * "vntcore-cb", which the calling function waits for. 0: callbacks
 * come from the calling thread, before the function returns. */
VANTILE_CORE_API void vantile_core_test_set_callback_thread(uint32_t own_thread);

/* ---- The drain gate: lets a test hold a call inside the library ---- */

/* From now on vntlog_drain waits at the gate (at most 60 s, then it goes on
 * as if released) until vantile_core_test_release_drain. */
VANTILE_CORE_API void vantile_core_test_hold_drain(void);

/* Waits up to timeout_ms until at least `callers` vntlog_drain calls wait at
 * the gate: 0 when they do, -1 on time-out. */
VANTILE_CORE_API int32_t vantile_core_test_wait_drain_blocked(uint32_t callers,
                                                              uint32_t timeout_ms);

/* Opens the gate and lets every waiting call go on. Returns how many calls
 * were waiting. */
VANTILE_CORE_API uint32_t vantile_core_test_release_drain(void);

/* ---- Metrics handles (counter, set, stats or timer) ---- */

/* How many calls the handle has received (destroy not counted); -1 when it
 * is not a live metrics handle. */
VANTILE_CORE_API int64_t vantile_core_test_metric_calls(const void* handle);

/* The handle's value (counter: total; set: distinct texts; stats: sum;
 * timer: records since its reset); 0 when it is not a live metrics handle. */
VANTILE_CORE_API double vantile_core_test_metric_value(const void* handle);

/* ---- Process-wide state ---- */

/* Back to the state of a fresh process, except the ownership ledger (what is
 * live stays owed): no current context, no installing apps, monitored, no
 * panic handler, machine-id flag false, callbacks on the stand-in's thread,
 * drain gate open, empty journal. */
VANTILE_CORE_API void vantile_core_test_reset_state(void);

#ifdef __cplusplus
}
#endif

#endif
