/* Test hooks of the stand-in transport library (not part of the library's
 * interface, vantile_wirl.h). Tests reach them through ctypes, or by linking.
 *
 * Threads. Every client has one thread of its own, on which its callbacks
 * run in the order they were caused: stream items, stream ends, invalidations
 * and answers, except that a unary answer given on a library thread (the
 * usual case: a handler that answers at once) is delivered right there. A
 * server that serves has one handler thread. Freeing an end stops its
 * threads; a client's thread first delivers what is still queued (the
 * cancels of its open requests included). Idle library threads spin
 * (yielding their processor) for 100 microseconds before they sleep, and a
 * unary request call waits up to 100 microseconds for a quick answer unless
 * no handler thread takes the call within 10 (see
 * wirl_test_set_quick_answer_wait).
 *
 * How streams are served. A server-stream request is not sent to the server:
 * it waits in a process-wide list of open streams, where a test takes it by
 * path (wirl_test_take_stream) and then drives it. Every driving hook only
 * queues work for the client's thread and returns at once, so items and ends
 * reach the client from a library thread, in order. Once a stream's end is
 * queued (by a hook, by abandoning its request handle, or by freeing its
 * client) the hooks on it return -1 and send nothing.
 *
 * Invalidation. wirl_test_invalidate_clients makes every live client that has
 * an invalidation binding call it once, on its own thread.
 */
#ifndef VANTILE_WIRL_TEST_HOOKS_H
#define VANTILE_WIRL_TEST_HOOKS_H

#include "vantile_wirl.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Waits up to timeout_ms for a stream request on `path` (UTF-8, NUL-
 * terminated) that no test has taken yet, and returns its id; 0 on time-out. */
VANTILE_WIRL_API uint64_t wirl_test_take_stream(const char* path, int32_t timeout_ms);

/* Queues `count` items, each the `len` bytes at `data`, delivered one after the
 * other by the client's thread. Items stop early when the request is
 * abandoned. 0 when queued, -1 when the stream is unknown or ended. */
VANTILE_WIRL_API int32_t wirl_test_stream_items(uint64_t stream, const uint8_t* data,
                                                uint64_t len, uint64_t count);

/* Queue the stream's end. The error's texts are passed on NUL-terminated with
 * the lengths exactly as given here (negative ones included). */
VANTILE_WIRL_API int32_t wirl_test_stream_error(uint64_t stream, const char* domain,
                                                int64_t domain_len, int64_t code,
                                                const char* desc, int64_t desc_len);
VANTILE_WIRL_API int32_t wirl_test_stream_done(uint64_t stream);
VANTILE_WIRL_API int32_t wirl_test_stream_cancel(uint64_t stream);

/* Waits up to timeout_ms until the stream's terminal callback has returned.
 * 0 when it has (or the id is unknown), -1 on time-out. */
VANTILE_WIRL_API int32_t wirl_test_wait_stream_closed(uint64_t stream, int32_t timeout_ms);

/* Returns how many clients were asked to call their invalidation binding. */
VANTILE_WIRL_API int32_t wirl_test_invalidate_clients(void);

/* How long a unary request call waits for a quick answer before it returns
 * (100 microseconds at start; 0 turns the wait off, so that every answer
 * arrives after the request call returned). */
VANTILE_WIRL_API void wirl_test_set_quick_answer_wait(int32_t microseconds);

typedef struct WirlTestCounts {
  int64_t clients;   /* client handles not yet freed */
  int64_t servers;   /* server handles not yet freed */
  int64_t calls;     /* requests whose library state still exists */
  int64_t bindings;  /* handler bindings not yet released */
  int64_t threads;   /* library threads still running */
} WirlTestCounts;

VANTILE_WIRL_API void wirl_test_counts(WirlTestCounts* counts);

#ifdef __cplusplus
}
#endif

#endif /* VANTILE_WIRL_TEST_HOOKS_H */
