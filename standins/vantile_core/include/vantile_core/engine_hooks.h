/* Test hooks of the stand-in's engine half (not part of the library's
 * interface, engine.h). Tests reach them through ctypes, or by linking.
 *
 * Every engine has one thread of its own. It delivers the log events that
 * the hooks below ask for through the registered event logger, and when the
 * engine is destroyed it gives back the server and the account, then ends. */
#ifndef VANTILE_CORE_ENGINE_HOOKS_H
#define VANTILE_CORE_ENGINE_HOOKS_H

#include <stdint.h>

#include "vantile_core/engine.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Has the engine's thread call the event logger once with these `count`
 * events (their bytes copied by the library; the objects passed on as given;
 * an event whose data is null goes out as a null pointer with its length as
 * given) and waits until that call returned. 0 when it was delivered; -1 when no
 * logger is registered or the engine is null, destroyed or ending. The
 * objects only need to stay alive until this function returns. */
VANTILE_CORE_API int32_t vantile_core_test_emit_log_events(VantileSyncEngine* engine,
                                                           const uint8_t* const* data,
                                                           const uint64_t* lengths,
                                                           void* const* objects,
                                                           uint64_t count);

/* From now until it is destroyed, the engine's thread calls the event logger
 * every `interval_us` microseconds with one event of these bytes and a null
 * object, without waiting for anyone. 0, or -1 as above. */
VANTILE_CORE_API int32_t vantile_core_test_start_chatter(VantileSyncEngine* engine,
                                                         const uint8_t* data, uint64_t length,
                                                         uint32_t interval_us);

/* Event logger calls that have returned, since the process began. */
VANTILE_CORE_API uint64_t vantile_core_test_logger_calls(void);

/* Engine threads still running. */
VANTILE_CORE_API uint64_t vantile_core_test_engine_threads(void);

/* Calls of cffi_transport_send_event and of free_dfc_response (null ones
 * included), since the process began. */
VANTILE_CORE_API uint64_t vantile_core_test_send_calls(void);
VANTILE_CORE_API uint64_t vantile_core_test_dfc_free_calls(void);

/* The context and server of the last sync_engine_create call, and the last
 * engine it made (which may be destroyed by now). */
VANTILE_CORE_API void* vantile_core_test_last_create_context(void);
VANTILE_CORE_API void* vantile_core_test_last_create_server(void);
VANTILE_CORE_API VantileSyncEngine* vantile_core_test_last_engine(void);

/* Nonzero: from now on a receive that fails (any status but success) still
 * sets the out-values, to bytes of the library's own that the caller must
 * neither read nor give back. 0 (the start): they are left alone. */
VANTILE_CORE_API void vantile_core_test_leave_data_on_failure(int32_t leave);

#ifdef __cplusplus
}
#endif

#endif
