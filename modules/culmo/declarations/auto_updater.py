"""The auto-updater: installs, updates and browser extensions, with status
callbacks and a listener that auto_updater_unregister_listener ends."""

FUNCTIONS = """
const char *auto_updater_get_updater_id(void);
_Bool auto_updater_is_installing(const char *);
void auto_updater_get_installed_apps(void *);
void auto_updater_install_and_register(const void *);
void auto_updater_install_app(void *, const char *, const char *, const char *);
void auto_updater_install_browser_extension(void *, const char *, BrowserType, _Bool,
                                            const void *, void (*)(const void *, uint32_t));
void auto_updater_get_default_browser(void *, const void *, void (*)(const void *, uint32_t));
void auto_updater_promote(const void *);
void auto_updater_update(void *, UpdatePriority, _Bool);
void *auto_updater_register_listener(const void *, const void *,
                                     void (*)(const void *, const unsigned char *, uintptr_t));
void auto_updater_unregister_listener(void *);
"""
