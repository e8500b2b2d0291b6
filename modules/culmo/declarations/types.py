"""Records, enumerations, handle names and Windows text typedefs of the core
library's bound interface.

Records are typedefs of unnamed structures, so their names exist only as
typedef names. Enumerators carry their values and none is negative, which
makes every enumeration a 4-byte unsigned type. Where the interface leaves a
pointer's constness open (records, integers, bytes, doubles, HttpClient),
the declarations write it without const throughout."""

TYPES = """
typedef struct {
    uint64_t user_id;
    uint64_t paired_user_id;
    uint64_t team_id;
} AccountInformation;

typedef struct {
    const char *app_name;
    const char *app_version;
    const char *build_channel;
    const char *channel_id;
    const char *build_id;
} HostInformation;

typedef struct {
    _Bool recreate_database;
} DatabaseConfig;

typedef struct {
    const char *cache_dir;
    DatabaseConfig *database;
} CommonConfig;

typedef struct {
    uint32_t instance_id;
    uint64_t backup_buffer_size;
    void (*fallback_write_fn)(int64_t, uint8_t *, uintptr_t, uint8_t *, uintptr_t);
} DiskLoggingConfig;

typedef struct {
    _Bool write_to_console;
    const char *extra_file;
} DebugLoggingConfig;

typedef struct {
    DiskLoggingConfig *disk_config;
    DebugLoggingConfig *debug_config;
} LoggingConfig;

typedef struct {
    _Bool clear_cache_on_load;
} FlagoraConfig;

typedef struct {
    const char *update_client_path;
    const char *updater_path;
    const char *app_path;
} AutoUpdaterConfig;

typedef struct {
    CommonConfig *common;
    LoggingConfig *logging;
    _Bool metrics;
    _Bool analytics;
    FlagoraConfig *flagora;
    AutoUpdaterConfig *auto_updater;
} ContextConfig;

typedef enum {
    INFO = 1,
    WARN = 2,
    CRITICAL = 3,
} Level;

typedef struct {
    char *threadname;
    char *file;
    uint32_t line;
    Level level;
    char *msg;
    uintptr_t num_kvs;
    char **keys;
    char **values;
} Record;

typedef struct {
    _Bool drop_if_cleaned_up;
} LogOptions;

typedef struct {
    int64_t log_ts;
    int64_t written_bytes;
    int8_t using_backup_buffer;
    int64_t backups_found;
    int64_t backups_recovered;
    int64_t records_dropped;
} Stat;

typedef struct {
    char *ns;
    char *name;
    uintptr_t num_tags;
    char **tag_names;
    char **tag_values;
    uintptr_t num_samples;
    double *sample_values;
} Span;

typedef struct {
    uintptr_t size_in_use;
    uint64_t time_to_retrieve_micros;
} HeapStatistics;

typedef enum {
    Success = 0,
    NotImplemented = 1,
    RetrievalFailed = 2,
} HeapStatisticsResult_Tag;

typedef struct {
    HeapStatisticsResult_Tag tag;
    union {
        HeapStatistics success;
        int32_t retrieval_failed;
    };
} HeapStatisticsResult;

typedef enum {
    Unknown = 0,
    Chrome = 1,
    Edge = 2,
} BrowserType;

typedef enum {
    ConfigurationSuccess = 0,
    ConfigurationFailedToOpenDatabase = 1,
} ConfigurationStatus;

typedef enum {
    NoErr = 0,
    BufferTooShort = 1,
    MissingItem = 2,
    OpenSSLError = 3,
    IOError = 4,
    RegistryError = 5,
    JSONError = 6,
    UnexpectedPayloadError = 7,
} KeyStoreStatus;

typedef enum {
    Background = 0,
    Foreground = 1,
} UpdatePriority;

typedef struct CancelToken CancelToken;
typedef struct HttpClient HttpClient;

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

typedef wchar_t TCHAR;
typedef wchar_t TBYTE;
typedef wchar_t *LPTSTR;
typedef wchar_t *PTSTR;
typedef wchar_t *PTCHAR;
typedef wchar_t *PTBYTE;
typedef const wchar_t *LPCTSTR;
typedef const wchar_t *PCTSTR;
"""
