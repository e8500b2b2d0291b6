"""Metrics: reporters, and the counters, sets, stats and timers they make.
Tags are a count followed by two parallel arrays of names and values."""

FUNCTIONS = """
const void *metrics_reporter_create_root(const void *);
const void *metrics_reporter_create_child(const void *, uintptr_t, const char **, const char **);
void *metrics_reporter_create_counter(const void *, const char *, const char *, uintptr_t,
                                      const char **, const char **);
void *metrics_reporter_create_set(const void *, const char *, const char *, uintptr_t,
                                  const char **, const char **);
void *metrics_reporter_create_stats(const void *, const char *, const char *, uintptr_t,
                                    const char **, const char **);
void *metrics_reporter_create_timer(const void *, const char *, const char *, uintptr_t,
                                    const char **, const char **);
void metrics_reporter_submit_spans(const void *, Span *, uintptr_t);
void metrics_reporter_destroy(const void *);
void metrics_counter_increment(void *);
void metrics_counter_increment_by(void *, long long);
void metrics_counter_decrement(void *);
void metrics_counter_decrement_by(void *, long long);
void metrics_counter_record(void *);
void metrics_counter_reset(void *);
void metrics_counter_destroy(void *);
void metrics_set_observe(void *, uint8_t *);
void metrics_set_destroy(void *);
void metrics_stats_record(void *, double);
void metrics_stats_destroy(void *);
void metrics_timer_record(void *);
void metrics_timer_reset(void *);
void metrics_timer_destroy(void *);
"""
