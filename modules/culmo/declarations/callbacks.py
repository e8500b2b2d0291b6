"""The callbacks through which the core library calls back into Python code.
Each is implemented in Python: the client attaches a function to the name
with the backend's @ffi.def_extern(), and passes the name's native address
(lib.<name>) to the function that takes the callback."""

CALLBACKS = """
extern "Python" void browser_extension_install_status_cb(const void *, uint32_t);
extern "Python" void get_default_browser_cb(const void *, uint32_t);
extern "Python" void handle_ping_boundary_thread_response(const void *);
extern "Python" void handle_response(const void *, uint8_t, const unsigned char *, uintptr_t);
extern "Python" void panic_callback(const unsigned char *, uintptr_t, const unsigned char *,
                                    uintptr_t, uintptr_t);
extern "Python" void refresh_observer_cb(const void *, const unsigned char *, uintptr_t,
                                         const void *);
extern "Python" void register_listener_cb(const void *, const unsigned char *, uintptr_t);
extern "Python" void retrieve_token_callback(const void *, const char *);
extern "Python" void variant_subscribe_cb(const void *, const char *);
"""
