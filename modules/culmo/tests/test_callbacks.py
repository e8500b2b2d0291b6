"""The nine callbacks reach the Python functions attached to them, with
every argument intact, from the calling thread and from a thread of the
core library's own."""

import threading

import pytest

from conftest import Recorder, byte_range, run_python
from culmo._culmo import ffi, lib

class Owner:
    """The object behind a callback's user-data pointer."""


def text(pointer):
    return None if pointer == ffi.NULL else ffi.string(pointer)


# Each case: the callback, how its native arguments read in Python, and a
# call that makes the library call it; the call returns what to release.
def install_browser_extension(ctx, ud, owned):
    lib.auto_updater_install_browser_extension(ctx, b"ext-1", lib.Chrome, True, ud,
                                               lib.browser_extension_install_status_cb)


def default_browser(ctx, ud, owned):
    lib.auto_updater_get_default_browser(ctx, ud, lib.get_default_browser_cb)


def ping_boundary_thread(ctx, ud, owned):
    lib.health_monitoring_ping_boundary_thread(ctx, ud, lib.handle_ping_boundary_thread_response)


def http_request(ctx, ud, owned):
    client = lib.http_client_init(ctx, b"agent/1", False)
    token = lib.http_client_request(client, b"ping\x00!", 6, ud, lib.handle_response)
    owned += [(lib.http_client_request_cancel, token), (lib.http_client_destroy, client)]


def panic_handler(ctx, ud, owned):
    lib.install_panic_handler(lib.panic_callback)


def refresh_observer(ctx, ud, owned):
    # The parameter's last argument is void *, the callback's const void *:
    # the backend takes one for the other.
    observer = lib.flagora_register_refresh_observer(ctx, b"sync", 4, b"payload\xff", 8, ud,
                                                     lib.refresh_observer_cb)
    owned.append((lib.flagora_unregister_refresh_observer, observer))


def register_listener(ctx, ud, owned):
    owned.append((lib.auto_updater_unregister_listener,
                  lib.auto_updater_register_listener(ctx, ud, lib.register_listener_cb)))


def retrieve_token(ctx, ud, owned):
    lib.oauth_register_refresh_token(ctx, b"acct", b"rt-9", b"files", 3600)
    lib.oauth_retrieve_access_token(ctx, b"acct", ud, lib.retrieve_token_callback)
    lib.oauth_retrieve_access_token(ctx, b"nobody", ud, lib.retrieve_token_callback)


def subscribe_variant(ctx, ud, owned):
    variant = lib.flagora_get_user_variant(ctx, b"u1", b"sync")
    token = lib.flagora_variant_subscribe(variant, ud, lib.variant_subscribe_cb)
    owned += [(lib.flagora_variant_subscription_cancel, token), (lib.flagora_free_variant, variant)]


CASES = [
    ("browser_extension_install_status_cb", lambda ud, status: (ud, status),
     install_browser_extension, [("owner", 0)]),
    ("get_default_browser_cb", lambda ud, browser: (ud, browser), default_browser,
     [("owner", lib.Edge)]),
    ("handle_ping_boundary_thread_response", lambda ud: (ud,), ping_boundary_thread, [("owner",)]),
    # 200 does not fit a signed byte: the uint8_t crosses unsigned.
    ("handle_response", lambda ud, status, body, size: (ud, status, byte_range(body, size)),
     http_request, [("owner", 200, b"echo:ping\x00!")]),
    ("panic_callback", lambda m, m_len, loc, loc_len, line: (byte_range(m, m_len),
                                                            byte_range(loc, loc_len), line),
     panic_handler, [(b"panic handler installed", b"vantile_core/panic", 7)]),
    ("refresh_observer_cb", lambda ud, data, size, snapshot: (ud, byte_range(data, size), snapshot),
     refresh_observer, [("owner", b"payload\xff", "snapshot")]),
    ("register_listener_cb", lambda ud, event, size: (ud, byte_range(event, size)),
     register_listener, [("owner", b"registered")]),
    ("retrieve_token_callback", lambda ud, token: (ud, text(token)), retrieve_token,
     [("owner", b"access:rt-9"), ("owner", None)]),
    ("variant_subscribe_cb", lambda ud, variant: (ud, text(variant)), subscribe_variant,
     [("owner", b"user:u1:sync")]),
]


@pytest.mark.parametrize("name, reads, trigger, expected", CASES, ids=[c[0] for c in CASES])
def test_callback_reaches_python(ctx, callback_thread, name, reads, trigger, expected):
    owner = Owner()
    user_data = ffi.new_handle(owner)
    recorder = Recorder()
    snapshots = []

    def attached(*args):
        values = reads(*args)
        if name == "refresh_observer_cb":
            snapshots.append(values[-1])
            values = values[:-1] + ("snapshot",)
        if name != "panic_callback":
            assert ffi.from_handle(values[0]) is owner
            values = ("owner",) + values[1:]
        recorder.record(*values)

    ffi.def_extern(name=name)(attached)
    owned = []
    trigger(ctx, user_data, owned)
    try:
        assert [args for _, _, args in recorder.calls] == expected
        me = threading.get_ident()
        if callback_thread == "foreign":
            assert all(ident != me and thread_name == b"vntcore-cb"
                       for ident, thread_name, _ in recorder.calls)
        else:
            assert all(ident == me for ident, _, _ in recorder.calls)
    finally:
        for release, handle in owned:
            release(handle)
        for snapshot in snapshots:
            variant = lib.flagora_snapshot_get_user_variant(snapshot, b"u1", b"sync")
            assert ffi.string(variant) == b"user:u1:sync"
            lib.flagora_free_string(variant)
            lib.flagora_snapshot_free(snapshot)


def test_callback_without_python_function_returns_to_the_library(ctx):
    # An extern "Python" name with nothing attached in a fresh interpreter:
    # the backend reports it and returns, and the library goes on.
    done = run_python(
        "from culmo._culmo import ffi, lib\n"
        "lib.install_panic_handler(lib.panic_callback)\n"
        "print('returned')\n")
    assert done.returncode == 0, done.stderr
    assert done.stdout.strip() == "returned"
    # The callback record names the callback under the module.
    assert "culmo._culmo.panic_callback" in done.stderr
