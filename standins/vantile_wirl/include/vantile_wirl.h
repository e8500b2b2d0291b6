/* vantile_wirl: the in-house RPC transport library, as the binding sees it.
 *
 * Handles are opaque pointers and may be used by several threads at once.
 * Records go by pointer and are read during the call only. Callbacks come on
 * the library's own threads (or, where a function says so, on the caller's
 * thread during the call); a callback takes whatever lock its language needs
 * itself, so a function called while the caller holds such a lock never waits
 * for a callback in progress, except wirl_server_free (see there).
 *
 * This build stands in for the real library: it knows one transport, the
 * in-process "dfc" channel that joins one client and one server of the same
 * process. How it serves streams and what tests can drive is described in
 * vantile_wirl_test_hooks.h.
 */
#ifndef VANTILE_WIRL_H
#define VANTILE_WIRL_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VANTILE_WIRL_BUILDING)
#define VANTILE_WIRL_API __attribute__((visibility("default")))
#else
#define VANTILE_WIRL_API
#endif

typedef struct WirlTransportType WirlTransportType;
typedef struct DfcWirlChannel DfcWirlChannel;
typedef struct WirlClient WirlClient;
typedef struct WirlServer WirlServer;
typedef struct WirlRequestHandle WirlRequestHandle;
typedef struct WirlUnaryHandle WirlUnaryHandle;

typedef struct WirlBuffer {
  const uint8_t* data;
  uint64_t len;
} WirlBuffer;

/* A negative length n selects the first strlen(text) + n bytes of a
 * NUL-terminated text, none when that is not positive. */
typedef struct WirlErrorInfo {
  const char* domain;
  int64_t domain_len;
  int64_t code;
  const char* desc;
  int64_t desc_len;
} WirlErrorInfo;

/* A unary request gets exactly one of on_done, on_error, on_cancel; nothing
 * follows it. */
typedef struct WirlUnaryCallbacks {
  void* context;
  void (*on_done)(void* context, const WirlBuffer* result);
  void (*on_error)(void* context, const WirlErrorInfo* error);
  void (*on_cancel)(void* context);
} WirlUnaryCallbacks;

/* A stream gets on_item any number of times, then exactly one of on_error,
 * on_done, on_cancel; nothing follows it. */
typedef struct WirlStreamCallbacks {
  void* context;
  void (*on_item)(void* context, const WirlBuffer* item);
  void (*on_error)(void* context, const WirlErrorInfo* error);
  void (*on_done)(void* context);
  void (*on_cancel)(void* context);
} WirlStreamCallbacks;

typedef void (*WirlInvalidationCallback)(void* context);
typedef void (*WirlUnaryHandlerCallback)(void* context, const WirlBuffer* path,
                                         const WirlBuffer* request,
                                         WirlUnaryHandle* unary_handle);

/* The library keeps `context` and calls `release(context)` exactly once, on
 * any thread, when it lets the binding go (replaced, or its client or server
 * freed). The callback member in use depends on the registering function. */
typedef struct WirlHandlerBinding {
  void* context;
  union {
    WirlInvalidationCallback invalidation;
    WirlUnaryHandlerCallback unary;
  } callback;
  void (*release)(void* context);
} WirlHandlerBinding;

/* A new in-process channel for one client and one server. There is no free
 * function: the channel goes with the second of its two ends. */
VANTILE_WIRL_API DfcWirlChannel* dfc_wirl_channel_new(void);
VANTILE_WIRL_API const WirlTransportType* wirl_transport_type_dfc(void);

/* Null when the type or channel is unknown, or the channel already has an end
 * of that kind. `flags` must be 0. */
VANTILE_WIRL_API WirlClient* wirl_client_new(const WirlTransportType* type, void* channel,
                                             uint64_t flags);
VANTILE_WIRL_API WirlServer* wirl_server_new(const WirlTransportType* type, void* channel,
                                             uint64_t flags);

/* Every request of the client still waiting gets on_cancel, later, on the
 * client's thread; then the client's invalidation binding is released. Does
 * not wait for callbacks. */
VANTILE_WIRL_API void wirl_client_free(WirlClient* client);

/* Every call not yet answered reaches its client as a cancel. Waits for the
 * handler callbacks in progress to return (unless called from one of them),
 * then releases the handler binding; call it without holding a lock that the
 * callbacks take. */
VANTILE_WIRL_API void wirl_server_free(WirlServer* server);

/* Path (UTF-8) and request are copied during the call, and *request_handle is
 * written before the function returns (null only for a null client). The
 * handle must be given back with wirl_client_request_handle_abandon exactly
 * once: before, inside or after the terminal callback. Abandoning it before
 * the terminal callback cancels the request, which still gets its terminal
 * callback (on_cancel unless an answer was already on its way). */
VANTILE_WIRL_API void wirl_client_request_unary(WirlClient* client, const WirlBuffer* path,
                                                const WirlBuffer* request,
                                                const WirlUnaryCallbacks* callbacks,
                                                WirlRequestHandle** request_handle);
VANTILE_WIRL_API void wirl_client_request_server_stream(WirlClient* client,
                                                        const WirlBuffer* path,
                                                        const WirlBuffer* request,
                                                        const WirlStreamCallbacks* callbacks,
                                                        WirlRequestHandle** request_handle);
VANTILE_WIRL_API void wirl_client_request_handle_abandon(WirlRequestHandle* request_handle);

/* The binding's callback runs on the client's thread, any number of times.
 * A second registration replaces (and releases) the first. */
VANTILE_WIRL_API void wirl_client_register_invalidation_handler(WirlClient* client,
                                                                const WirlHandlerBinding* binding);

/* callback(context, path, request, unary_handle) runs on a server thread for
 * every incoming unary call, once the server serves. A second registration
 * replaces (and releases) the first. Calls arriving while no handler is
 * registered fail with domain "wirl", code 12. */
VANTILE_WIRL_API void wirl_server_register_unary_handler(WirlServer* server,
                                                         const WirlHandlerBinding* binding);

/* Starts handing incoming calls (those that waited too) to the handler.
 * Returns at once. */
VANTILE_WIRL_API void wirl_server_serve(WirlServer* server);

/* Exactly one of these per unary handle, inside the handler callback or later
 * on any thread. The records are copied during the call; the answer reaches
 * the client on the client's thread. */
VANTILE_WIRL_API void wirl_server_unary_handle_success(WirlUnaryHandle* unary_handle,
                                                       const WirlBuffer* result);
VANTILE_WIRL_API void wirl_server_unary_handle_fail(WirlUnaryHandle* unary_handle,
                                                    const WirlErrorInfo* error);
/* The client receives on_cancel. */
VANTILE_WIRL_API void wirl_server_unary_handle_abandon(WirlUnaryHandle* unary_handle);

#ifdef __cplusplus
}
#endif

#endif /* VANTILE_WIRL_H */
