"""Feature gating: accounts, overrides, variants and their subscriptions,
refresh observers and snapshots. Owned byte buffers go back with their
length; owned texts through flagora_free_string.

The refresh observer's parameter type differs from refresh_observer_cb in its
last parameter (void * here, const void * in the callback), as the core
library declares it."""

FUNCTIONS = """
void flagora_add_account(const void *, const unsigned char *, uintptr_t);
void flagora_remove_account(const void *, const unsigned char *, uintptr_t);
void flagora_add_machine(const void *);
void flagora_add_feature_overrides(const void *, const unsigned char *, uintptr_t);
void flagora_clear_feature_override(const void *, const char *);
unsigned char *flagora_get_feature_overrides(const void *, uintptr_t *);
unsigned char *flagora_get_features(const void *, const char *, uintptr_t *);
void flagora_free_feature_overrides(unsigned char *, uintptr_t);
void flagora_free_features(unsigned char *, uintptr_t);
void flagora_enable_startup_cache(const void *);
void flagora_disable_startup_cache(const void *);
void *flagora_get_machine_variant(const void *, const char *);
void *flagora_get_user_variant(const void *, const char *, const char *);
void flagora_free_variant(void *);
CancelToken *flagora_variant_subscribe(void *, const void *, void (*)(const void *, const char *));
void flagora_variant_subscription_cancel(CancelToken *);
void *flagora_register_refresh_observer(const void *, const unsigned char *, uintptr_t,
                                        const unsigned char *, uintptr_t, const void *,
                                        void (*)(const void *, const unsigned char *, uintptr_t,
                                                 void *));
void flagora_unregister_refresh_observer(void *);
char *flagora_snapshot_get_machine_variant(void *, const char *);
char *flagora_snapshot_get_machine_variant_population_id(void *, const char *);
char *flagora_snapshot_get_user_variant(void *, const char *, const char *);
char *flagora_snapshot_get_user_variant_population_id(void *, const char *, const char *);
void flagora_snapshot_free(void *);
void flagora_free_string(char *);
_Bool read_machine_id_flagora_flag_from_cache(void);
void write_machine_id_flagora_flag_to_disk(_Bool);
"""
