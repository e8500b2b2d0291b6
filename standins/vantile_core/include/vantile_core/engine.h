/* vantile_core, engine half: the sync engine and its event transport, as
 * the engine binding sees it.
 *
 * A status is a signed 32-bit value: VANTILE_CORE_ESUCCESS (0) success,
 * VANTILE_CORE_EENGINESTOPPED (19) the engine has stopped, anything else an
 * error. Lengths and capacities are unsigned 64-bit.
 *
 * Callbacks and releases run on the library's own threads and take whatever
 * lock their language needs themselves. The library never runs one while it
 * holds a lock that cffi_transport_receive_event_queue_len needs, so that
 * query may be made while such a lock is held. Every other function may wait
 * for a callback or release in progress: call it without holding a lock that
 * they take.
 *
 * This build stands in for the real library. Its engine understands these
 * messages (the bytes given to cffi_transport_send_event):
 *   - empty: accepted, nothing happens;
 *   - first byte 0: refused with VANTILE_CORE_EBADARGUMENT (22);
 *   - beginning with "hold:": the call waits inside the library until another
 *     thread calls cffi_transport_receive_event on the same engine (at most
 *     five seconds, then VANTILE_CORE_ESENDFAILED (121) and nothing queued);
 *     then handled as any other message;
 *   - anything else: answered by one event holding the same bytes, queued
 *     for receiving before the call returns (first in, first out).
 * After cffi_transport_stop, sending returns VANTILE_CORE_EENGINESTOPPED;
 * receiving still hands out what is queued, then returns it too.
 *
 * A creation message beginning with "refuse:" is refused: the error text is
 * the rest of the message (possibly empty). One beginning with "slow:" makes
 * an engine after 300 milliseconds. Any other creation message, empty
 * included, makes an engine at once. What the engine does with log events is
 * driven by tests (engine_hooks.h).
 */
#ifndef VANTILE_CORE_ENGINE_H
#define VANTILE_CORE_ENGINE_H

#include <stdint.h>

#include "vantile_core/export.h"

#ifdef __cplusplus
extern "C" {
#endif

#define VANTILE_CORE_ESUCCESS 0
#define VANTILE_CORE_EENGINESTOPPED 19
#define VANTILE_CORE_EBADARGUMENT 22
#define VANTILE_CORE_ESENDFAILED 121

typedef struct VantileSyncEngine VantileSyncEngine;

/* Receives the engine's log events: event i is lengths[i] bytes at data[i]
 * (one serialized LogEvent) with objects[i], an object the library borrows
 * from its caller, or null. The arrays are valid only during the call. */
typedef void (*VantileEventLogCallback)(const uint8_t* const* data, const uint64_t* lengths,
                                        void* const* objects, uint64_t count);

/* The release function handed over with an account object. */
typedef void (*VantileReleaseFunction)(void* object);

/* Replaces the process's event logger (null: none). Returns 0. Callbacks
 * already under way finish with the logger they started with. */
VANTILE_CORE_API int32_t register_event_logger(VantileEventLogCallback callback);

/* Makes an engine from `length` bytes of a serialized creation message.
 *
 * Ownership: `account` and `server` (a vantile_wirl server handle, or null)
 * belong to the library from this call on, whatever its outcome. The library
 * frees the server with wirl_server_free and then calls release(account)
 * once (unless `release` or `account` is null), both on one of its own
 * threads: when the engine is destroyed, or before this function returns
 * when no engine is made. `context` is borrowed and never used.
 *
 * Returns the engine handle, or null with *error_text and *error_length set
 * to a UTF-8 text that stays the library's (valid until the next failed
 * creation on this thread; never freed by the caller). */
VANTILE_CORE_API VantileSyncEngine* sync_engine_create(const uint8_t* buf, uint64_t length,
                                                       const char** error_text,
                                                       uint64_t* error_length, void* account,
                                                       VantileReleaseFunction release,
                                                       void* context, void* server);

/* Hands `length` bytes to the engine; they are read during the call only.
 * A null or destroyed engine gives VANTILE_CORE_EBADARGUMENT. */
VANTILE_CORE_API int32_t cffi_transport_send_event(VantileSyncEngine* engine,
                                                   const uint8_t* data, uint64_t length);

/* Takes the oldest queued event. The out-values must start as null, 0, 0.
 * On success a null *data means that no event is queued (the call never
 * waits); otherwise the caller copies *length bytes and gives the buffer back
 * with cffi_transport_destroy_event. On any other status the out-values are
 * left alone, unless a test asked otherwise (engine_hooks.h). */
VANTILE_CORE_API int32_t cffi_transport_receive_event(VantileSyncEngine* engine, uint8_t** data,
                                                      uint64_t* length, uint64_t* capacity);

/* Gives back a buffer from cffi_transport_receive_event (null does nothing). */
VANTILE_CORE_API void cffi_transport_destroy_event(uint8_t* data, uint64_t length,
                                                   uint64_t capacity);

/* How many events are queued. Never waits for anything; 0 for a null or
 * destroyed engine. */
VANTILE_CORE_API uint64_t cffi_transport_receive_event_queue_len(VantileSyncEngine* engine);

/* Asks the engine to stop; the handle stays valid for further calls. */
VANTILE_CORE_API void cffi_transport_stop(VantileSyncEngine* engine);

/* Ends the handle, once: stops the engine's thread and waits for it (which
 * gives back the server and the account first). Called inside a callback on
 * that thread, it cannot wait: it returns at once, and the thread gives back
 * and ends once the callback has returned. */
VANTILE_CORE_API void cffi_transport_destroy(VantileSyncEngine* engine);

/* Answers a file-provider request of `length` bytes. The out-values must
 * start as null, 0, 0. An empty request gets no response (they stay so) and
 * VANTILE_CORE_EBADARGUMENT; any other gets "dfc:" followed by the request,
 * and 0. The caller gives the response back with free_dfc_response. */
VANTILE_CORE_API int32_t poll_fp_dfc(const uint8_t* buf, uint64_t length, uint8_t** resp_data,
                                     uint64_t* resp_length, uint64_t* resp_capacity);

/* Gives back a response of poll_fp_dfc (null does nothing). */
VANTILE_CORE_API void free_dfc_response(uint8_t* data, uint64_t length, uint64_t capacity);

#ifdef __cplusplus
}
#endif

#endif
