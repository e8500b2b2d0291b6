"""Fixtures for the wirl tests: the module, the stand-in library's test hooks
(through ctypes), connected client/server pairs and unraisable reports."""

import ctypes
import gc
import pathlib
from concurrent.futures import Future

import pytest

import wirl
from module_testing import load_library, record_unraisable, run_python, wait_until  # noqa: F401 (the tests import them from here)


class Counts(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int64) for name in ("clients", "servers", "calls", "bindings", "threads")]


class ErrorInfo(ctypes.Structure):
    _fields_ = [
        ("domain", ctypes.c_char_p),
        ("domain_len", ctypes.c_int64),
        ("code", ctypes.c_int64),
        ("desc", ctypes.c_char_p),
        ("desc_len", ctypes.c_int64),
    ]


class Buffer(ctypes.Structure):
    _fields_ = [("data", ctypes.c_void_p), ("len", ctypes.c_uint64)]


UnaryHandlerFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p, ctypes.POINTER(Buffer), ctypes.POINTER(Buffer), ctypes.c_void_p)
ReleaseFn = ctypes.CFUNCTYPE(None, ctypes.c_void_p)


class Binding(ctypes.Structure):
    _fields_ = [("context", ctypes.c_void_p), ("callback", UnaryHandlerFn), ("release", ReleaseFn)]


def _library_path() -> pathlib.Path:
    return pathlib.Path(wirl.__file__).resolve().parent.parent / "lib" / "libvantile_wirl.so"


def _load_library():
    signatures = {
        "wirl_test_take_stream": (ctypes.c_uint64, [ctypes.c_char_p, ctypes.c_int32]),
        "wirl_test_stream_items": (ctypes.c_int32, [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_uint64, ctypes.c_uint64]),
        "wirl_test_stream_error": (
            ctypes.c_int32,
            [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_int64, ctypes.c_int64, ctypes.c_char_p, ctypes.c_int64],
        ),
        "wirl_test_stream_done": (ctypes.c_int32, [ctypes.c_uint64]),
        "wirl_test_stream_cancel": (ctypes.c_int32, [ctypes.c_uint64]),
        "wirl_test_wait_stream_closed": (ctypes.c_int32, [ctypes.c_uint64, ctypes.c_int32]),
        "wirl_test_invalidate_clients": (ctypes.c_int32, []),
        "wirl_test_set_quick_answer_wait": (None, [ctypes.c_int32]),
        "wirl_test_counts": (None, [ctypes.POINTER(Counts)]),
        "wirl_client_free": (None, [ctypes.c_void_p]),
        "wirl_server_free": (None, [ctypes.c_void_p]),
        "wirl_server_serve": (None, [ctypes.c_void_p]),
        "wirl_server_register_unary_handler": (None, [ctypes.c_void_p, ctypes.POINTER(Binding)]),
        "wirl_server_unary_handle_fail": (None, [ctypes.c_void_p, ctypes.POINTER(ErrorInfo)]),
        "wirl_server_unary_handle_success": (None, [ctypes.c_void_p, ctypes.POINTER(Buffer)]),
    }
    return load_library(_library_path(), signatures)


LIB = _load_library()


def counts() -> Counts:
    result = Counts()
    LIB.wirl_test_counts(ctypes.byref(result))
    return result


def done_future(value) -> Future:
    future = Future()
    future.set_result(value)
    return future


def echo_handler(path, request):
    return done_future(path.encode() + b"|" + request)


class Stream:
    """The stand-in's side of one server stream, taken by path."""

    def __init__(self, path: str):
        self.id = LIB.wirl_test_take_stream(path.encode(), 5000)
        assert self.id, f"no stream request arrived on {path}"

    def items(self, item: bytes, count: int = 1) -> int:
        return LIB.wirl_test_stream_items(self.id, item, len(item), count)

    def error(self, domain: bytes, domain_len: int, code: int, desc: bytes, desc_len: int) -> int:
        return LIB.wirl_test_stream_error(self.id, domain, domain_len, code, desc, desc_len)

    def done(self) -> int:
        return LIB.wirl_test_stream_done(self.id)

    def cancel(self) -> int:
        return LIB.wirl_test_stream_cancel(self.id)

    def wait_closed(self):
        assert LIB.wirl_test_wait_stream_closed(self.id, 5000) == 0, "stream did not end"


_stream_number = iter(range(1, 1 << 30))


def unique_path(prefix="/stream") -> str:
    return f"{prefix}/{next(_stream_number)}"


@pytest.fixture(params=["quick", "later"])
def answer_timing(request):
    """Runs a test twice: with answers arriving inside the request call (the
    stand-in waits briefly for them), and with every answer arriving after it."""
    LIB.wirl_test_set_quick_answer_wait(100 if request.param == "quick" else 0)
    yield request.param
    LIB.wirl_test_set_quick_answer_wait(100)


@pytest.fixture
def pair():
    client, server = wirl.dfc_transport_pair()
    yield client, server
    server.close()
    del client, server
    gc.collect()


@pytest.fixture
def echo_pair(pair):
    client, server = pair
    server.register_unary(echo_handler)
    server.serve()
    return client, server


@pytest.fixture
def unraisable(monkeypatch):
    """The reports that reach sys.unraisablehook: (object, exception type, text)."""
    return record_unraisable(monkeypatch)


@pytest.fixture(autouse=True)
def no_library_leftovers():
    """Every test leaves no request state behind in the library."""
    yield
    gc.collect()
    wait_until(lambda: counts().calls == 0, what="the library to forget every request")

