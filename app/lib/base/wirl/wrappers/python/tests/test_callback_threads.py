"""Library callbacks on the library's own threads: the interpreter lock, the
thread state each library thread keeps, the invalidation handler and
decref_with_gil."""

import gc
import sys
import threading
import weakref

import pytest

import wirl
from conftest import LIB, counts, run_python, wait_until


class Recorder:
    def __init__(self):
        self.calls = []
        self.event = threading.Event()

    def __call__(self):
        self.calls.append(threading.get_ident())
        self.event.set()


def invalidate_and_wait(recorder):
    recorder.event.clear()
    assert LIB.wirl_test_invalidate_clients() >= 1
    assert recorder.event.wait(5)


def test_invalidation_handler_runs_on_the_client_thread(pair):
    client, _ = pair
    recorder = Recorder()
    assert client.set_invalidation_handler(recorder) is None
    invalidate_and_wait(recorder)
    invalidate_and_wait(recorder)
    assert len(recorder.calls) == 2
    assert recorder.calls[0] == recorder.calls[1] != threading.get_ident()


def test_invalidation_handler_failures_are_reported(pair, unraisable):
    client, _ = pair
    event = threading.Event()

    def handler():
        event.set()
        raise RuntimeError("invalid")

    client.set_invalidation_handler(handler_fn=handler)
    assert LIB.wirl_test_invalidate_clients() >= 1
    assert event.wait(5)
    wait_until(lambda: unraisable, what="the report")
    assert unraisable == [("wirl._invalidation_handler", RuntimeError, "invalid")]


def test_invalidation_handler_reference_comes_back_when_replaced_or_freed():
    client, server = wirl.dfc_transport_pair()
    first, second = Recorder(), Recorder()
    first_refs, second_refs = sys.getrefcount(first), sys.getrefcount(second)
    client.set_invalidation_handler(first)
    client.set_invalidation_handler(second)
    assert sys.getrefcount(first) == first_refs
    assert sys.getrefcount(second) == second_refs + 1
    del client
    server.close()
    wait_until(lambda: sys.getrefcount(second) == second_refs, what="the binding to be released")


def test_a_library_thread_keeps_its_thread_state_between_callbacks(pair):
    client, _ = pair
    local = threading.local()
    seen = []
    event = threading.Event()

    def handler():
        seen.append(getattr(local, "marker", None))
        local.marker = len(seen)
        event.set()

    client.set_invalidation_handler(handler)
    for _ in range(3):
        event.clear()
        assert LIB.wirl_test_invalidate_clients() >= 1
        assert event.wait(5)
    # A thread state made and destroyed per callback would forget the marker.
    assert seen == [None, 1, 2]


def test_a_library_thread_gives_its_thread_state_back_when_it_ends():
    client, server = wirl.dfc_transport_pair()
    local = threading.local()
    stored = []
    event = threading.Event()

    class Marker:
        pass

    def handler():
        marker = Marker()
        local.marker = marker
        stored.append(weakref.ref(marker))
        event.set()

    client.set_invalidation_handler(handler)
    assert LIB.wirl_test_invalidate_clients() >= 1
    assert event.wait(5)
    assert stored[0]() is not None  # kept in the thread's state
    del client, handler
    server.close()
    gc.collect()
    wait_until(lambda: stored[0]() is None, what="the client thread's state to be cleared")


def test_decref_with_gil_nests_inside_a_caller_that_holds_the_lock(pair):
    # Replacing a binding releases the old one inside the registering call,
    # whose caller holds the interpreter lock.
    _, server = pair
    handlers = [lambda path, request: None for _ in range(3)]
    refs = [sys.getrefcount(h) for h in handlers]
    for handler in handlers:
        server.register_unary(handler)
    del handler
    assert [sys.getrefcount(h) for h in handlers] == [refs[0], refs[1], refs[2] + 1]
    server.close()
    assert [sys.getrefcount(h) for h in handlers] == refs


def test_library_threads_end_with_their_clients_and_servers():
    gc.collect()
    # Threads of earlier tests' clients end on their own, a little later.
    wait_until(lambda: counts().threads == 0, what="earlier library threads to end")
    before = 0
    pairs = [wirl.dfc_transport_pair() for _ in range(5)]
    for _, server in pairs:
        server.serve()
    assert counts().threads == before + 10  # one per client, one per serving server
    for _, server in pairs:
        server.close()
    del pairs, _, server
    gc.collect()
    wait_until(lambda: counts().threads == before, what="the library threads to end")


EXIT_WHILE_THREADS_END = """
import ctypes, pathlib, sys, time, wirl
lib = ctypes.CDLL(str(pathlib.Path(wirl.__file__).resolve().parent.parent / "lib" / "libvantile_wirl.so"))
lib.wirl_test_take_stream.restype = ctypes.c_uint64
lib.wirl_test_stream_items.argtypes = [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_uint64, ctypes.c_uint64]
lib.wirl_test_stream_done.argtypes = [ctypes.c_uint64]
lib.wirl_test_wait_stream_closed.argtypes = [ctypes.c_uint64, ctypes.c_int32]
client, server = wirl.dfc_transport_pair()
queue = client.streaming("/s", b"")
stream = lib.wirl_test_take_stream(b"/s", 5000)
lib.wirl_test_stream_items(stream, b"item", 4, 10)
lib.wirl_test_stream_done(stream)
lib.wirl_test_wait_stream_closed(stream, 5000)  # the client's thread has a thread state now
sys.setswitchinterval(100)  # from here on this thread keeps the lock until it waits
sys.stdout.write("written at exit, which lets go of the lock")
del client  # its thread ends, and waits for the lock to give its thread state back
deadline = time.perf_counter() + 0.05
while time.perf_counter() < deadline:
    pass
"""


def test_interpreter_exits_cleanly_while_library_threads_end():
    for _ in range(5):
        result = run_python(EXIT_WHILE_THREADS_END)
        assert (result.returncode, result.stderr) == (0, "")
