"""The cffi declaration set of culmo._culmo, assembled from the areas in
declarations/ in a fixed order. The generated C includes the core library's
own header, so the C compiler checks every declaration here against it."""

import cffi

from declarations import (auto_updater, callbacks, connection_logging, context, flagora, health,
                          http_client, keystore, metrics, oauth, types)

MODULE_NAME = "culmo._culmo"
CORE_HEADER = "vantile_core/culmo_core.h"
# The core library's name for the query of the calling thread's name.
THREAD_NAME_QUERY = "current_thread_name"


def declarations() -> str:
    return "".join([
        types.TYPES,
        callbacks.CALLBACKS,
        context.FUNCTIONS,
        auto_updater.FUNCTIONS,
        connection_logging.FUNCTIONS,
        health.functions(THREAD_NAME_QUERY),
        http_client.FUNCTIONS,
        keystore.FUNCTIONS,
        metrics.FUNCTIONS,
        oauth.FUNCTIONS,
        flagora.FUNCTIONS,
    ])


def make_ffi() -> cffi.FFI:
    ffi = cffi.FFI()
    ffi.cdef(declarations())
    ffi.set_source(MODULE_NAME, f'#include "{CORE_HEADER}"\n')
    return ffi
