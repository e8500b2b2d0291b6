"""The core-library context: created from the host's strings, configured,
made current, and destroyed."""

FUNCTIONS = """
void *culmo_context_create(HostInformation, _Bool, _Bool);
ConfigurationStatus culmo_context_configure(const void *, ContextConfig);
void culmo_context_cleanup(const void *);
void culmo_context_destroy(void *);
void *culmo_context_get_current(void);
void culmo_context_set_current(void *);
char *culmo_context_get_channel_id(const void *);
void culmo_context_free_string(char *);
"""
