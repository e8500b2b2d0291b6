"""The connection and the core library's logging: records go in by value;
vntlog_get_stats hands out an array that vntlog_free_stats takes back."""

FUNCTIONS = """
void vntconn_reconfigure(const void *, const unsigned char *, uintptr_t);
void vntconn_reconnect(const void *);
void vntconn_set_advisory_is_connected(const void *, _Bool);
void vntlog_log(const void *, Record);
void vntlog_log_with_options(const void *, Record, LogOptions);
void vntlog_add_redacted_value(const char *, const char *);
void vntlog_drain(const void *);
void vntlog_get_stats(const void *, Stat **, uintptr_t *);
void vntlog_free_stats(Stat *, uintptr_t);
"""
