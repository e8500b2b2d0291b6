/* The core library's bound interface: the records, enumerations, handle
 * names and callback types, and the 102 functions that the `culmo._culmo`
 * binding calls. C and C++ both read this header; the layouts are those of
 * the x64 platform and are checked at the end.
 *
 * Constness. On pointers to records, to `HttpClient`/`CancelToken`, to
 * `uint8_t`, to `double` and to integers the interface carries no `const`
 * (none of the record pointers, none of the out-parameters). On `void`,
 * `char` and `unsigned char` pointers `const` stands exactly as declared.
 *
 * Callback types. The nine callbacks a caller implements are known to the
 * binding as `browser_extension_install_status_cb`, ..., `variant_subscribe_cb`;
 * those names are left free here (the binding defines functions of them) and
 * the pointer types below carry the suffix `_fn` instead. The parameter of
 * `flagora_register_refresh_observer` is `refresh_observer_fn`, whose last
 * parameter is `void *` where the binding's `refresh_observer_cb` has
 * `const void *`.
 *
 * How the stand-in behaves (it is the library tests run against):
 *
 * - Journal. Every call of a function that has parameters, or that returns
 *   nothing, appends one line to a journal that tests read
 *   (bound_hooks.h): the function's name and its arguments in parameter
 *   order, "name(a, b, ...)" joined by ", ". Functions without parameters
 *   that return a value are not journalled: their result shows the call.
 *   Arguments render by type:
 *     pointers (contexts, handles, user data, callbacks) "0x7f12ab" as
 *       Python's hex() writes the address, "0x0" when null;
 *     texts (`const char *`, `char *`, the `uint8_t *` of metrics_set_observe)
 *       quoted, with \" \\ \n \r \t escaped and other bytes outside
 *       printable ASCII as \xNN (lower-case hex); NULL when null; the key
 *       store's output buffers, and texts and buffers given back to a
 *       release function, render as pointers;
 *     byte ranges (pointer and length together, one item) "[00ff41]" in
 *       lower-case hex as Python's bytes.hex(); NULL when the pointer is null;
 *     `_Bool` true/false; integers and enumerations in decimal; `double` in
 *       the shortest form that reads back exactly ("1.5", "0.1", "1e+20");
 *     in-out integers (the key store's capacities) "&32" with the value read
 *       on entry; out-only pointers "&", or NULL when null;
 *     text lists with a count "[\"a\", \"b\"]", tags "[\"name\"=\"value\", ...]"
 *       (a null array reads "[]" with a count of 0, NULL otherwise);
 *     records "{field=value, ...}" in declaration order, a pointer to a
 *       record as the record itself or NULL.
 * - Ownership. Everything handed out is entered into the ownership ledger
 *   (ledger_hooks.h) under a kind, named at each function below, and leaves
 *   it through its release function. Releasing something that is not live
 *   (freed twice, never handed out, another kind) records a fault and does
 *   nothing else. Byte buffers that go back with their length carry the
 *   length in their kind ("features (12 bytes)"): a wrong length is a fault.
 * - Handles given to a function are checked against the ledger; a dead or
 *   foreign one (a null one included) makes the function do no more than
 *   journal the call and set errno to EBADF; it returns null, false, or the
 *   failing status listed. Release functions instead record a ledger fault.
 * - Errors. Besides its result, a failing call leaves errno: EINVAL for an
 *   unusable argument, EBADF for a dead handle, ERANGE with BufferTooShort,
 *   ENOENT with MissingItem. Tests set errno before the call; what a
 *   successful call leaves in it is unspecified.
 * - Callback threads. Every function that takes a callback calls it once
 *   before it returns. By default the call comes from a thread of the
 *   stand-in's own, named "vntcore-cb", which the function waits for:
 *   all nine callback types are entered on a foreign thread.
 *   vantile_core_test_set_callback_thread (bound_hooks.h) switches every
 *   callback to the calling thread and back.
 * - Blocking. vntlog_drain blocks while a test holds the drain gate
 *   (bound_hooks.h).
 */
#ifndef VANTILE_CORE_CULMO_CORE_H
#define VANTILE_CORE_CULMO_CORE_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#include "vantile_core/export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- Handle names (all `void`) ---- */

typedef void Counter;
typedef void KeyStore;
typedef void ListenerToken;
typedef void MetricsReporter;
typedef void RawContext;
typedef void Set;
typedef void Sink;
typedef void Stats;
typedef void Timer;
typedef void TraceLogger;

typedef struct CancelToken CancelToken;
typedef struct HttpClient HttpClient;

/* ---- Windows text typedefs (wide). Windows builds take them from the
 * system headers, which define the same names. ---- */

#ifndef _WIN32
typedef wchar_t TCHAR;
typedef wchar_t TBYTE;
typedef wchar_t* LPTSTR;
typedef wchar_t* PTSTR;
typedef wchar_t* PTCHAR;
typedef wchar_t* PTBYTE;
typedef const wchar_t* LPCTSTR;
typedef const wchar_t* PCTSTR;
#endif

/* ---- Enumerations: 4 bytes, unsigned ---- */

typedef uint32_t BrowserType;
enum { Unknown = 0, Chrome = 1, Edge = 2 };

typedef uint32_t ConfigurationStatus;
enum { ConfigurationSuccess = 0, ConfigurationFailedToOpenDatabase = 1 };

typedef uint32_t HeapStatisticsResult_Tag;
enum { Success = 0, NotImplemented = 1, RetrievalFailed = 2 };

typedef uint32_t KeyStoreStatus;
enum {
  NoErr = 0,
  BufferTooShort = 1,
  MissingItem = 2,
  OpenSSLError = 3,
  IOError = 4,
  RegistryError = 5,
  JSONError = 6,
  UnexpectedPayloadError = 7
};

typedef uint32_t Level;
enum { INFO = 1, WARN = 2, CRITICAL = 3 };

typedef uint32_t UpdatePriority;
enum { Background = 0, Foreground = 1 };

/* ---- Records ---- */

typedef struct {
  uint64_t user_id;
  uint64_t paired_user_id;
  uint64_t team_id;
} AccountInformation;

typedef struct {
  const char* app_name;
  const char* app_version;
  const char* build_channel;
  const char* channel_id;
  const char* build_id;
} HostInformation;

typedef struct {
  bool recreate_database;
} DatabaseConfig;

typedef struct {
  const char* cache_dir;
  DatabaseConfig* database;
} CommonConfig;

typedef struct {
  uint32_t instance_id;
  uint64_t backup_buffer_size;
  /* Not one of the nine callbacks: a plain native function. */
  void (*fallback_write_fn)(int64_t, uint8_t*, uintptr_t, uint8_t*, uintptr_t);
} DiskLoggingConfig;

typedef struct {
  bool write_to_console;
  const char* extra_file;
} DebugLoggingConfig;

typedef struct {
  DiskLoggingConfig* disk_config;
  DebugLoggingConfig* debug_config;
} LoggingConfig;

typedef struct {
  bool clear_cache_on_load;
} FlagoraConfig;

typedef struct {
  const char* update_client_path;
  const char* updater_path;
  const char* app_path;
} AutoUpdaterConfig;

typedef struct {
  CommonConfig* common;
  LoggingConfig* logging;
  bool metrics;
  bool analytics;
  FlagoraConfig* flagora;
  AutoUpdaterConfig* auto_updater;
} ContextConfig;

typedef struct {
  char* threadname;
  char* file;
  uint32_t line;
  Level level;
  char* msg;
  uintptr_t num_kvs;
  char** keys;
  char** values;
} Record;

typedef struct {
  bool drop_if_cleaned_up;
} LogOptions;

typedef struct {
  int64_t log_ts;
  int64_t written_bytes;
  int8_t using_backup_buffer; /* a signed byte: 0xFF reads -1 */
  int64_t backups_found;
  int64_t backups_recovered;
  int64_t records_dropped;
} Stat;

typedef struct {
  char* ns;
  char* name;
  uintptr_t num_tags;
  char** tag_names;
  char** tag_values;
  uintptr_t num_samples;
  double* sample_values;
} Span;

typedef struct {
  uintptr_t size_in_use;
  uint64_t time_to_retrieve_micros;
} HeapStatistics;

/* `tag` tells which member holds: Success `success`, RetrievalFailed
 * `retrieval_failed`, NotImplemented neither. */
typedef struct {
  HeapStatisticsResult_Tag tag;
  union {
    HeapStatistics success;
    int32_t retrieval_failed;
  };
} HeapStatisticsResult;

/* ---- Callback pointer types (see the note at the top on their names) ---- */

typedef void (*browser_extension_install_status_cb_fn)(const void* user_data, uint32_t status);
typedef void (*get_default_browser_cb_fn)(const void* user_data, uint32_t browser);
typedef void (*handle_ping_boundary_thread_response_fn)(const void* user_data);
typedef void (*handle_response_fn)(const void* user_data, uint8_t status,
                                   const unsigned char* body, uintptr_t body_len);
typedef void (*panic_callback_fn)(const unsigned char* message, uintptr_t message_len,
                                  const unsigned char* location, uintptr_t location_len,
                                  uintptr_t line);
typedef void (*refresh_observer_fn)(const void* user_data, const unsigned char* data,
                                    uintptr_t data_len, void* snapshot);
typedef void (*register_listener_cb_fn)(const void* user_data, const unsigned char* event,
                                        uintptr_t event_len);
typedef void (*retrieve_token_callback_fn)(const void* user_data, const char* token);
typedef void (*variant_subscribe_cb_fn)(const void* user_data, const char* variant);

/* ==== Context ==== */

/* A new context (kind "context") holding copies of the five texts (a null
 * text stays null) and the two flags; null with EINVAL when app_name is null. */
VANTILE_CORE_API void* culmo_context_create(HostInformation host, bool metrics_enabled,
                                            bool analytics_enabled);
/* Keeps a copy of the configuration tree. ConfigurationFailedToOpenDatabase
 * (errno EINVAL) when there is no `common`, or its cache_dir is null or
 * empty; also for a dead context (EBADF). */
VANTILE_CORE_API ConfigurationStatus culmo_context_configure(const void* ctx,
                                                             ContextConfig config);
/* Marks the context cleaned up: vntlog_log_with_options then drops records
 * whose options ask for it. */
VANTILE_CORE_API void culmo_context_cleanup(const void* ctx);
/* Ends the context (a fault when it is not live); ends "current" if it was. */
VANTILE_CORE_API void culmo_context_destroy(void* ctx);
/* The context last given to culmo_context_set_current, or null. */
VANTILE_CORE_API void* culmo_context_get_current(void);
VANTILE_CORE_API void culmo_context_set_current(void* ctx);
/* An owned copy (kind "context string") of the context's channel_id; null
 * (EINVAL) when that was null. */
VANTILE_CORE_API char* culmo_context_get_channel_id(const void* ctx);
/* Takes back a text of culmo_context_get_channel_id; null does nothing. */
VANTILE_CORE_API void culmo_context_free_string(char* text);

/* ==== Auto-updater ==== */

/* "vantile-updater-standin". */
VANTILE_CORE_API const char* auto_updater_get_updater_id(void);
/* True once `app_id` was the first text given to auto_updater_install_app
 * (since the last state reset). */
VANTILE_CORE_API bool auto_updater_is_installing(const char* app_id);
VANTILE_CORE_API void auto_updater_get_installed_apps(void* ctx);
VANTILE_CORE_API void auto_updater_install_and_register(const void* ctx);
VANTILE_CORE_API void auto_updater_install_app(void* ctx, const char* app_id,
                                               const char* version, const char* path);
/* Calls cb(user_data, status): status 0 (installed) for Chrome and Edge, 1
 * (unsupported) for any other browser value. */
VANTILE_CORE_API void auto_updater_install_browser_extension(
    void* ctx, const char* extension_id, BrowserType browser, bool force,
    const void* user_data, browser_extension_install_status_cb_fn cb);
/* Calls cb(user_data, Edge). */
VANTILE_CORE_API void auto_updater_get_default_browser(void* ctx, const void* user_data,
                                                       get_default_browser_cb_fn cb);
VANTILE_CORE_API void auto_updater_promote(const void* ctx);
VANTILE_CORE_API void auto_updater_update(void* ctx, UpdatePriority priority, bool force);
/* A listener token (kind "listener"); calls cb(user_data, "registered", 10). */
VANTILE_CORE_API void* auto_updater_register_listener(const void* ctx, const void* user_data,
                                                      register_listener_cb_fn cb);
VANTILE_CORE_API void auto_updater_unregister_listener(void* listener);

/* ==== Connection and logging ==== */

VANTILE_CORE_API void vntconn_reconfigure(const void* ctx, const unsigned char* config,
                                          uintptr_t config_len);
VANTILE_CORE_API void vntconn_reconnect(const void* ctx);
VANTILE_CORE_API void vntconn_set_advisory_is_connected(const void* ctx, bool connected);
/* Counts the record into the context's stats (one record, strlen(msg)
 * written bytes). */
VANTILE_CORE_API void vntlog_log(const void* ctx, Record record);
/* As vntlog_log, except that a cleaned-up context with drop_if_cleaned_up
 * set counts the record as dropped. */
VANTILE_CORE_API void vntlog_log_with_options(const void* ctx, Record record,
                                              LogOptions options);
VANTILE_CORE_API void vntlog_add_redacted_value(const char* key, const char* value);
/* Returns at once unless a test holds the drain gate (bound_hooks.h). */
VANTILE_CORE_API void vntlog_drain(const void* ctx);
/* Writes an owned array of 2 Stat (kind "stats (2 entries)") and 2:
 *   [0] log_ts = records logged, written_bytes = their bytes,
 *       using_backup_buffer 0, backups_found 0, backups_recovered 0,
 *       records_dropped = records dropped;
 *   [1] log_ts -1, written_bytes = the configured backup_buffer_size (0 if
 *       none), using_backup_buffer the byte 0xFF (reads -1), backups_found 3,
 *       backups_recovered 2, records_dropped 0.
 * A dead context writes null and 0; a null out-pointer does nothing (EINVAL). */
VANTILE_CORE_API void vntlog_get_stats(const void* ctx, Stat** stats, uintptr_t* count);
/* Takes back an array of vntlog_get_stats with its count; null does nothing. */
VANTILE_CORE_API void vntlog_free_stats(Stat* stats, uintptr_t count);

/* ==== Health, monitoring and process information ==== */

/* Calls cb(user_data). */
VANTILE_CORE_API void health_monitoring_ping_boundary_thread(
    void* ctx, const void* user_data, handle_ping_boundary_thread_response_fn cb);
/* True until notify_monitor_clean_termination (or a state reset). */
VANTILE_CORE_API bool is_monitored(void);
/* "monitor-session-0001". */
VANTILE_CORE_API const char* monitor_session_id(void);
VANTILE_CORE_API void notify_monitor_clean_termination(void);
/* 0x123456789ABC. */
VANTILE_CORE_API uintptr_t heap_memory_usage(void);
/* 0xFEDCBA9876543210: the top bit is set, so only an unsigned read is right. */
VANTILE_CORE_API uintptr_t sqlite_memory_usage(void);
/* Answers in the form whose tag the caller left in result->tag:
 *   Success: success = {size_in_use 0x123456789ABC, time_to_retrieve_micros 42};
 *   RetrievalFailed: retrieval_failed = -22;
 *   NotImplemented or any other value: tag NotImplemented, the rest untouched.
 * Null does nothing (EINVAL). */
VANTILE_CORE_API void process_heap_usage(HeapStatisticsResult* result);
/* "x64". */
VANTILE_CORE_API const char* process_architecture(void);
/* "AMD64". */
VANTILE_CORE_API const char* system_architecture(void);
/* The calling thread's name as the system knows it ("vntcore-cb" on the
 * stand-in's callback threads); the text stays valid on that thread
 * until its next call. */
VANTILE_CORE_API const char* current_thread_name(void);
/* Calls the handler once, so the caller sees it is reachable:
 * ("panic handler installed", 23, "vantile_core/panic", 18, 7). */
VANTILE_CORE_API void install_panic_handler(panic_callback_fn handler);
VANTILE_CORE_API void request_autorestart_enable(void);
VANTILE_CORE_API void request_autorestart_disable(void);
VANTILE_CORE_API void analytics_client_log_event(const void* ctx, const char* name,
                                                 const unsigned char* payload,
                                                 uintptr_t payload_len,
                                                 AccountInformation* account,
                                                 const char* source);

/* ==== HTTP client ==== */

/* A client (kind "http client"); null (EBADF) for a dead context. */
VANTILE_CORE_API HttpClient* http_client_init(void* ctx, const char* user_agent,
                                              bool use_proxy);
VANTILE_CORE_API void http_client_destroy(HttpClient* client);
/* Calls cb(user_data, 200, "echo:" + request bytes) and returns a cancel
 * token (kind "http cancel token") that only http_client_request_cancel
 * takes back. */
VANTILE_CORE_API CancelToken* http_client_request(HttpClient* client,
                                                  const unsigned char* request,
                                                  uintptr_t request_len, const void* user_data,
                                                  handle_response_fn cb);
VANTILE_CORE_API void http_client_request_cancel(CancelToken* token);

/* ==== Key store ====
 * Keys are texts without a NUL: the database key "database:<path>", the
 * user key "user:<path>:<service>:<generation>". `*length` holds the
 * buffer's capacity on entry and the key's length on return. A capacity
 * below the key's length (a null buffer counts as 0) writes nothing and
 * answers BufferTooShort with the needed length in `*length` (errno ERANGE).
 * Any other failure leaves buffer and `*length` untouched: a null `length`
 * (or `generation`) answers UnexpectedPayloadError (EINVAL), a dead key
 * store MissingItem (EBADF). */

/* A key store (kind "key store") for `path` (null or empty: null, EINVAL). */
VANTILE_CORE_API void* keystore_create(const char* path, unsigned int service);
VANTILE_CORE_API void keystore_destroy(void* keystore);
/* Makes the next user key generation (1, 2, ...) and writes that key. A
 * BufferTooShort answer makes nothing: asking again with the length it gave
 * gets that same key. */
VANTILE_CORE_API KeyStoreStatus keystore_create_user_key(void* keystore, char* buffer,
                                                         unsigned int* length);
VANTILE_CORE_API KeyStoreStatus keystore_retrieve_database_key(void* keystore, char* buffer,
                                                               unsigned int* length);
/* Writes the current user key and its generation; MissingItem (ENOENT)
 * before the first keystore_create_user_key. */
VANTILE_CORE_API KeyStoreStatus keystore_retrieve_user_key(void* keystore, char* buffer,
                                                           unsigned int* length,
                                                           unsigned int* generation);

/* ==== Metrics ====
 * Every metrics handle counts the calls it receives and keeps a value:
 * counter the running total (increment +1, increment_by +n, decrement -1,
 * decrement_by -n, reset 0; record leaves it), set the number of distinct
 * texts observed, stats the sum of the recorded values, timer the number of
 * records since its last reset. Tests read both through bound_hooks.h. */

/* A reporter (kind "metrics reporter"). */
VANTILE_CORE_API const void* metrics_reporter_create_root(const void* ctx);
VANTILE_CORE_API const void* metrics_reporter_create_child(const void* reporter,
                                                           uintptr_t num_tags,
                                                           const char** tag_names,
                                                           const char** tag_values);
/* Kinds "metrics counter", "metrics set", "metrics stats", "metrics timer". */
VANTILE_CORE_API void* metrics_reporter_create_counter(const void* reporter, const char* ns,
                                                       const char* name, uintptr_t num_tags,
                                                       const char** tag_names,
                                                       const char** tag_values);
VANTILE_CORE_API void* metrics_reporter_create_set(const void* reporter, const char* ns,
                                                   const char* name, uintptr_t num_tags,
                                                   const char** tag_names,
                                                   const char** tag_values);
VANTILE_CORE_API void* metrics_reporter_create_stats(const void* reporter, const char* ns,
                                                     const char* name, uintptr_t num_tags,
                                                     const char** tag_names,
                                                     const char** tag_values);
VANTILE_CORE_API void* metrics_reporter_create_timer(const void* reporter, const char* ns,
                                                     const char* name, uintptr_t num_tags,
                                                     const char** tag_names,
                                                     const char** tag_values);
/* Journals every span: {ns=, name=, tags=[...], samples=[...]}. */
VANTILE_CORE_API void metrics_reporter_submit_spans(const void* reporter, Span* spans,
                                                    uintptr_t count);
VANTILE_CORE_API void metrics_reporter_destroy(const void* reporter);
VANTILE_CORE_API void metrics_counter_increment(void* counter);
VANTILE_CORE_API void metrics_counter_increment_by(void* counter, long long amount);
VANTILE_CORE_API void metrics_counter_decrement(void* counter);
VANTILE_CORE_API void metrics_counter_decrement_by(void* counter, long long amount);
VANTILE_CORE_API void metrics_counter_record(void* counter);
VANTILE_CORE_API void metrics_counter_reset(void* counter);
VANTILE_CORE_API void metrics_counter_destroy(void* counter);
/* `value` is a NUL-terminated text; null does nothing (EINVAL). */
VANTILE_CORE_API void metrics_set_observe(void* set, uint8_t* value);
VANTILE_CORE_API void metrics_set_destroy(void* set);
VANTILE_CORE_API void metrics_stats_record(void* stats, double value);
VANTILE_CORE_API void metrics_stats_destroy(void* stats);
VANTILE_CORE_API void metrics_timer_record(void* timer);
VANTILE_CORE_API void metrics_timer_reset(void* timer);
VANTILE_CORE_API void metrics_timer_destroy(void* timer);

/* ==== OAuth ==== */

/* Keeps `refresh_token` for `account` on the context. */
VANTILE_CORE_API void oauth_register_refresh_token(const void* ctx, const char* account,
                                                   const char* refresh_token,
                                                   const char* scope, unsigned int expires_in);
VANTILE_CORE_API void oauth_remove_account(const void* ctx, const char* account);
/* Calls cb(user_data, "access:" + the account's refresh token), or
 * cb(user_data, NULL) for an account without one. */
VANTILE_CORE_API void oauth_retrieve_access_token(const void* ctx, const char* account,
                                                  const void* user_data,
                                                  retrieve_token_callback_fn cb);

/* ==== Feature gating ==== */

VANTILE_CORE_API void flagora_add_account(const void* ctx, const unsigned char* account,
                                          uintptr_t account_len);
VANTILE_CORE_API void flagora_remove_account(const void* ctx, const unsigned char* account,
                                             uintptr_t account_len);
VANTILE_CORE_API void flagora_add_machine(const void* ctx);
/* Appends the bytes to the context's overrides. */
VANTILE_CORE_API void flagora_add_feature_overrides(const void* ctx,
                                                    const unsigned char* overrides,
                                                    uintptr_t overrides_len);
/* Forgets all of the context's overrides. */
VANTILE_CORE_API void flagora_clear_feature_override(const void* ctx, const char* feature);
/* An owned copy of the overrides (kind "feature overrides (<n> bytes)") and
 * its length through `length`; null and 0 when there are none. */
VANTILE_CORE_API unsigned char* flagora_get_feature_overrides(const void* ctx,
                                                              uintptr_t* length);
/* Owned bytes "features:<name>" (kind "features (<n> bytes)"), length through
 * `length`; null (EINVAL) for a null name. */
VANTILE_CORE_API unsigned char* flagora_get_features(const void* ctx, const char* name,
                                                     uintptr_t* length);
/* Take back bytes with the length they were handed out with; null does nothing. */
VANTILE_CORE_API void flagora_free_feature_overrides(unsigned char* bytes, uintptr_t length);
VANTILE_CORE_API void flagora_free_features(unsigned char* bytes, uintptr_t length);
VANTILE_CORE_API void flagora_enable_startup_cache(const void* ctx);
VANTILE_CORE_API void flagora_disable_startup_cache(const void* ctx);
/* A variant (kind "variant") whose text is "machine:<feature>". */
VANTILE_CORE_API void* flagora_get_machine_variant(const void* ctx, const char* feature);
/* A variant whose text is "user:<user>:<feature>". */
VANTILE_CORE_API void* flagora_get_user_variant(const void* ctx, const char* user,
                                                const char* feature);
VANTILE_CORE_API void flagora_free_variant(void* variant);
/* Calls cb(user_data, the variant's text); returns a cancel token (kind
 * "subscription") that only flagora_variant_subscription_cancel takes back. */
VANTILE_CORE_API CancelToken* flagora_variant_subscribe(void* variant, const void* user_data,
                                                        variant_subscribe_cb_fn cb);
VANTILE_CORE_API void flagora_variant_subscription_cancel(CancelToken* token);
/* An observer (kind "refresh observer"). Calls cb(user_data, the `payload`
 * bytes, snapshot), where snapshot is a new snapshot (kind "snapshot") that
 * the callback's receiver owns and gives back through flagora_snapshot_free. */
VANTILE_CORE_API void* flagora_register_refresh_observer(const void* ctx,
                                                         const unsigned char* features,
                                                         uintptr_t features_len,
                                                         const unsigned char* payload,
                                                         uintptr_t payload_len,
                                                         const void* user_data,
                                                         refresh_observer_fn cb);
VANTILE_CORE_API void flagora_unregister_refresh_observer(void* observer);
/* Owned texts (kind "flagora string"), freed by flagora_free_string:
 * "machine:<feature>", "population:machine:<feature>", "user:<user>:<feature>",
 * "population:user:<user>:<feature>". Null (EBADF) for a dead snapshot. */
VANTILE_CORE_API char* flagora_snapshot_get_machine_variant(void* snapshot, const char* feature);
VANTILE_CORE_API char* flagora_snapshot_get_machine_variant_population_id(void* snapshot,
                                                                          const char* feature);
VANTILE_CORE_API char* flagora_snapshot_get_user_variant(void* snapshot, const char* user,
                                                         const char* feature);
VANTILE_CORE_API char* flagora_snapshot_get_user_variant_population_id(void* snapshot,
                                                                       const char* user,
                                                                       const char* feature);
VANTILE_CORE_API void flagora_snapshot_free(void* snapshot);
VANTILE_CORE_API void flagora_free_string(char* text);
/* The value last given to write_machine_id_flagora_flag_to_disk; false at
 * first and after a state reset. */
VANTILE_CORE_API bool read_machine_id_flagora_flag_from_cache(void);
VANTILE_CORE_API void write_machine_id_flagora_flag_to_disk(bool value);

#ifdef __cplusplus
}
#endif

/* ---- The native layout (x64) that both sides rely on ---- */

#ifdef __cplusplus
#define VANTILE_CORE_LAYOUT(condition) static_assert(condition, #condition)
#else
#define VANTILE_CORE_LAYOUT(condition) _Static_assert(condition, #condition)
#endif

#if UINTPTR_MAX == UINT64_MAX
VANTILE_CORE_LAYOUT(sizeof(AccountInformation) == 24);
VANTILE_CORE_LAYOUT(offsetof(AccountInformation, paired_user_id) == 8);
VANTILE_CORE_LAYOUT(offsetof(AccountInformation, team_id) == 16);
VANTILE_CORE_LAYOUT(sizeof(HostInformation) == 40);
VANTILE_CORE_LAYOUT(offsetof(HostInformation, build_id) == 32);
VANTILE_CORE_LAYOUT(sizeof(ContextConfig) == 40);
VANTILE_CORE_LAYOUT(offsetof(ContextConfig, logging) == 8);
VANTILE_CORE_LAYOUT(offsetof(ContextConfig, metrics) == 16);
VANTILE_CORE_LAYOUT(offsetof(ContextConfig, analytics) == 17);
VANTILE_CORE_LAYOUT(offsetof(ContextConfig, flagora) == 24);
VANTILE_CORE_LAYOUT(offsetof(ContextConfig, auto_updater) == 32);
VANTILE_CORE_LAYOUT(sizeof(CommonConfig) == 16);
VANTILE_CORE_LAYOUT(offsetof(CommonConfig, database) == 8);
VANTILE_CORE_LAYOUT(sizeof(DatabaseConfig) == 1);
VANTILE_CORE_LAYOUT(sizeof(LoggingConfig) == 16);
VANTILE_CORE_LAYOUT(offsetof(LoggingConfig, debug_config) == 8);
VANTILE_CORE_LAYOUT(sizeof(DiskLoggingConfig) == 24);
VANTILE_CORE_LAYOUT(offsetof(DiskLoggingConfig, backup_buffer_size) == 8);
VANTILE_CORE_LAYOUT(offsetof(DiskLoggingConfig, fallback_write_fn) == 16);
VANTILE_CORE_LAYOUT(sizeof(DebugLoggingConfig) == 16);
VANTILE_CORE_LAYOUT(offsetof(DebugLoggingConfig, extra_file) == 8);
VANTILE_CORE_LAYOUT(sizeof(FlagoraConfig) == 1);
VANTILE_CORE_LAYOUT(sizeof(AutoUpdaterConfig) == 24);
VANTILE_CORE_LAYOUT(offsetof(AutoUpdaterConfig, updater_path) == 8);
VANTILE_CORE_LAYOUT(offsetof(AutoUpdaterConfig, app_path) == 16);
VANTILE_CORE_LAYOUT(sizeof(Record) == 56);
VANTILE_CORE_LAYOUT(offsetof(Record, file) == 8);
VANTILE_CORE_LAYOUT(offsetof(Record, line) == 16);
VANTILE_CORE_LAYOUT(offsetof(Record, level) == 20);
VANTILE_CORE_LAYOUT(offsetof(Record, msg) == 24);
VANTILE_CORE_LAYOUT(offsetof(Record, num_kvs) == 32);
VANTILE_CORE_LAYOUT(offsetof(Record, keys) == 40);
VANTILE_CORE_LAYOUT(offsetof(Record, values) == 48);
VANTILE_CORE_LAYOUT(sizeof(LogOptions) == 1);
VANTILE_CORE_LAYOUT(sizeof(Stat) == 48);
VANTILE_CORE_LAYOUT(offsetof(Stat, written_bytes) == 8);
VANTILE_CORE_LAYOUT(offsetof(Stat, using_backup_buffer) == 16);
VANTILE_CORE_LAYOUT(offsetof(Stat, backups_found) == 24);
VANTILE_CORE_LAYOUT(offsetof(Stat, backups_recovered) == 32);
VANTILE_CORE_LAYOUT(offsetof(Stat, records_dropped) == 40);
VANTILE_CORE_LAYOUT(sizeof(Span) == 56);
VANTILE_CORE_LAYOUT(offsetof(Span, name) == 8);
VANTILE_CORE_LAYOUT(offsetof(Span, num_tags) == 16);
VANTILE_CORE_LAYOUT(offsetof(Span, tag_names) == 24);
VANTILE_CORE_LAYOUT(offsetof(Span, tag_values) == 32);
VANTILE_CORE_LAYOUT(offsetof(Span, num_samples) == 40);
VANTILE_CORE_LAYOUT(offsetof(Span, sample_values) == 48);
VANTILE_CORE_LAYOUT(sizeof(HeapStatistics) == 16);
VANTILE_CORE_LAYOUT(offsetof(HeapStatistics, time_to_retrieve_micros) == 8);
VANTILE_CORE_LAYOUT(sizeof(HeapStatisticsResult) == 24);
VANTILE_CORE_LAYOUT(offsetof(HeapStatisticsResult, success) == 8);
VANTILE_CORE_LAYOUT(offsetof(HeapStatisticsResult, retrieval_failed) == 8);
VANTILE_CORE_LAYOUT(sizeof(BrowserType) == 4 && sizeof(Level) == 4);
#endif

#undef VANTILE_CORE_LAYOUT

#endif
