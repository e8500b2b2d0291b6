"""Health monitoring, process information, the panic handler and analytics.
The const char * results stay the core library's."""


def functions(thread_name_query: str) -> str:
    return f"""
void health_monitoring_ping_boundary_thread(void *, const void *, void (*)(const void *));
_Bool is_monitored(void);
const char *monitor_session_id(void);
void notify_monitor_clean_termination(void);
uintptr_t heap_memory_usage(void);
uintptr_t sqlite_memory_usage(void);
void process_heap_usage(HeapStatisticsResult *);
const char *process_architecture(void);
const char *system_architecture(void);
const char *{thread_name_query}(void);
void install_panic_handler(void (*)(const unsigned char *, uintptr_t, const unsigned char *,
                                    uintptr_t, uintptr_t));
void request_autorestart_enable(void);
void request_autorestart_disable(void);
void analytics_client_log_event(const void *, const char *, const unsigned char *, uintptr_t,
                                AccountInformation *, const char *);
"""
