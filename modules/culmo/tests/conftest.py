"""Fixtures for the culmo._culmo tests: the module, the stand-in core
library's test hooks (through ctypes), a live context, and the check that
every test gives back everything the library handed out, exactly once."""

import ctypes
import os
import pathlib
import sys
import threading

import pytest

import culmo._culmo
from core_ledger import LEDGER_SIGNATURES, faults as ledger_faults, live_count as ledger_live_count, read_text
from culmo._culmo import ffi, lib
from module_testing import load_library, run_python  # noqa: F401 (the tests import it from here)

SOURCE_DIR = pathlib.Path(os.environ.get("VANTILE_SOURCE_DIR",
                                         pathlib.Path(__file__).resolve().parents[3]))
MODULE_SOURCE_DIR = SOURCE_DIR / "modules" / "culmo"
# build/native/python/culmo/_culmo.*.so -> build/native
BUILD_DIR = pathlib.Path(culmo._culmo.__file__).resolve().parents[2]
GENERATED_SOURCE = BUILD_DIR / "modules" / "culmo" / "_culmo.c"

# The build's own figures and checks, for the frame tests.
sys.path.insert(0, str(MODULE_SOURCE_DIR))


def _load_hooks():
    signatures = {
        **LEDGER_SIGNATURES,
        "vantile_core_test_journal_count": (ctypes.c_uint64, []),
        "vantile_core_test_journal_line": (ctypes.c_int64, [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_uint64]),
        "vantile_core_test_journal_clear": (None, []),
        "vantile_core_test_set_callback_thread": (None, [ctypes.c_uint32]),
        "vantile_core_test_hold_drain": (None, []),
        "vantile_core_test_wait_drain_blocked": (ctypes.c_int32, [ctypes.c_uint32, ctypes.c_uint32]),
        "vantile_core_test_release_drain": (ctypes.c_uint32, []),
        "vantile_core_test_metric_calls": (ctypes.c_int64, [ctypes.c_void_p]),
        "vantile_core_test_metric_value": (ctypes.c_double, [ctypes.c_void_p]),
        "vantile_core_test_reset_state": (None, []),
    }
    return load_library(BUILD_DIR / "lib" / "libvantile_core.so", signatures)


HOOKS = _load_hooks()


def faults() -> list[str]:
    return ledger_faults(HOOKS)


def journal(count: int = 1) -> list[str]:
    """The newest `count` journal lines, oldest first."""
    return [read_text(HOOKS.vantile_core_test_journal_line, back) for back in reversed(range(count))]


def last_call() -> str:
    return journal()[0]


def journal_count() -> int:
    return HOOKS.vantile_core_test_journal_count()


def address(pointer) -> int:
    return int(ffi.cast("uintptr_t", pointer))


def hexaddr(pointer) -> str:
    """A pointer as the journal writes it."""
    return hex(address(pointer))


def byte_range(pointer, length: int) -> bytes:
    """The bytes of a (pointer, length) pair the library handed out."""
    return bytes(ffi.buffer(pointer, length))


def live_count(kind: str | None = None) -> int:
    return ledger_live_count(HOOKS, kind)


def texts(*values: bytes):
    """NUL-terminated copies that live as long as the returned list: cffi
    fills pointer fields and list items only from cdata, never from bytes."""
    return [ffi.new("char[]", value) for value in values]


@pytest.fixture(autouse=True)
def gives_everything_back():
    """Each test starts from a fresh library state and leaves nothing live
    that it did not find live, and no freed-twice or foreign release."""
    HOOKS.vantile_core_test_reset_state()
    HOOKS.vantile_core_test_clear_faults()
    live_before = live_count()
    yield
    HOOKS.vantile_core_test_release_drain()
    assert faults() == []
    assert live_count() == live_before, "the test left handles, strings or buffers live"


@pytest.fixture
def host_texts():
    return dict(zip(("app_name", "app_version", "build_channel", "channel_id"),
                    texts(b"Vantile", b"311.2.7804", b"stable", b"chan-7")))


@pytest.fixture
def ctx(host_texts):
    host = ffi.new("HostInformation *", dict(host_texts, build_id=ffi.NULL))
    context = lib.culmo_context_create(host[0], True, False)
    assert context != ffi.NULL
    yield context
    lib.culmo_context_destroy(context)


@pytest.fixture(params=[1, 0], ids=["foreign-thread", "calling-thread"])
def callback_thread(request):
    """Runs a test with the library's callbacks entered on a thread of its
    own, and again on the calling thread."""
    HOOKS.vantile_core_test_set_callback_thread(request.param)
    yield "foreign" if request.param else "calling"
    HOOKS.vantile_core_test_set_callback_thread(1)


class Recorder:
    """What one Python callback received, and on which thread."""

    def __init__(self):
        self.calls = []
        self.lock = threading.Lock()

    def record(self, *args):
        with self.lock:
            self.calls.append((threading.get_ident(), ffi.string(lib.current_thread_name()), args))
