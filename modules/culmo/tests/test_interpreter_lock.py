"""Every bound call runs with the interpreter lock released, and the error
state the core function leaves stays readable from Python code."""

import errno
import threading
import time

from conftest import HOOKS, hexaddr, journal
from culmo._culmo import ffi, lib


def test_other_python_threads_run_while_a_call_blocks(ctx):
    HOOKS.vantile_core_test_hold_drain()
    returned = threading.Event()

    def drain():
        lib.vntlog_drain(ctx)
        returned.set()

    caller = threading.Thread(target=drain)
    caller.start()
    try:
        assert HOOKS.vantile_core_test_wait_drain_blocked(1, 5000) == 0
        # Were the lock held inside the call, this thread would not get it
        # back until the gate's own time-out let the call finish.
        ticks = 0
        deadline = time.monotonic() + 0.2
        while time.monotonic() < deadline:
            ticks += 1
        assert not returned.is_set(), "the call returned while the gate was held"
        assert ticks > 1000
    finally:
        assert HOOKS.vantile_core_test_release_drain() == 1
        caller.join(10)
    assert returned.is_set()
    assert f"vntlog_drain({hexaddr(ctx)})" in journal(2)


def test_error_state_the_core_call_leaves_is_readable():
    for failing_call, result, code in [
        (lambda: lib.keystore_create(b"", 1), ffi.NULL, errno.EINVAL),
        (lambda: lib.keystore_retrieve_database_key(ffi.NULL, ffi.NULL, ffi.new("unsigned int *")),
         lib.MissingItem, errno.EBADF),
    ]:
        ffi.errno = 0
        assert failing_call() == result
        assert ffi.errno == code
