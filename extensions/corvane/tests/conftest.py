"""Fixtures for the corvane_python tests: the module with the client's
stand-in packages, the stand-in core library's test hooks (through ctypes),
engines, and the reports that reach the client and sys.unraisablehook."""

import ctypes
import gc
import pathlib

import pytest

import corvane_python
from core_ledger import LEDGER_SIGNATURES, faults, live_count
from module_testing import load_library, record_unraisable, run_python, wait_until  # noqa: F401 (the tests import them from here)
from vantile.proto.corvane.sync_engine_pb2 import SyncEngineCreateArgs

FIXTURES = pathlib.Path(__file__).resolve().parent / "fixtures"


class Counts(ctypes.Structure):
    _fields_ = [(name, ctypes.c_int64) for name in ("clients", "servers", "calls", "bindings", "threads")]


def _load(name, signatures):
    return load_library(pathlib.Path(corvane_python.__file__).resolve().parent.parent / "lib" / name, signatures)


_p = ctypes.c_void_p
CORE = _load(
    "libvantile_core.so",
    {
        "vantile_core_test_emit_log_events": (
            ctypes.c_int32,
            [_p, ctypes.POINTER(ctypes.c_char_p), ctypes.POINTER(ctypes.c_uint64), ctypes.POINTER(_p), ctypes.c_uint64],
        ),
        "vantile_core_test_start_chatter": (ctypes.c_int32, [_p, ctypes.c_char_p, ctypes.c_uint64, ctypes.c_uint32]),
        "vantile_core_test_logger_calls": (ctypes.c_uint64, []),
        "vantile_core_test_engine_threads": (ctypes.c_uint64, []),
        "vantile_core_test_send_calls": (ctypes.c_uint64, []),
        "vantile_core_test_dfc_free_calls": (ctypes.c_uint64, []),
        "vantile_core_test_last_create_context": (_p, []),
        "vantile_core_test_last_create_server": (_p, []),
        "vantile_core_test_last_engine": (_p, []),
        "vantile_core_test_leave_data_on_failure": (None, [ctypes.c_int32]),
        **LEDGER_SIGNATURES,
    },
)
WIRL = _load("libvantile_wirl.so", {"wirl_test_counts": (None, [ctypes.POINTER(Counts)])})


def live_servers() -> int:
    counts = Counts()
    WIRL.wirl_test_counts(ctypes.byref(counts))
    return counts.servers


class Context:
    """Stands for a core-library context: raw_ptr() gives its address."""

    def __init__(self, address=0):
        self.address = address

    def raw_ptr(self):
        return self.address


class Account:
    pass


def make_engine(config="", account=None, server=None, engine_type=None):
    """A new engine and its library handle."""
    engine_type = engine_type or corvane_python.CorvaneSyncEngine
    account = Account() if account is None else account
    engine = engine_type(SyncEngineCreateArgs(config), account, Context(), server)
    return engine, CORE.vantile_core_test_last_engine()


def emit(handle, events, objects=None, lengths=None):
    """Has the engine's thread report `events` (bytes, or None for a null
    pointer) with `objects` (None for a null) and waits until the callback
    returned. `lengths` defaults to the events' own."""
    count = len(events)
    objects = objects if objects is not None else [None] * count
    lengths = lengths if lengths is not None else [len(e) for e in events]
    data = (ctypes.c_char_p * max(count, 1))(*events)
    lengths = (ctypes.c_uint64 * max(count, 1))(*lengths)
    pointers = (ctypes.c_void_p * max(count, 1))(*[None if o is None else id(o) for o in objects])
    assert CORE.vantile_core_test_emit_log_events(handle, data, lengths, pointers, count) == 0, "not delivered"


@pytest.fixture
def unraisable(monkeypatch):
    """The reports that reach sys.unraisablehook: (object, exception type, text)."""
    return record_unraisable(monkeypatch)


@pytest.fixture(autouse=True)
def nothing_left_behind():
    """Every test gives back what the library handed out, exactly once."""
    CORE.vantile_core_test_clear_faults()
    yield
    gc.collect()
    assert faults(CORE) == []
    for kind in ("engine", "event", "dfc response"):
        assert live_count(CORE, kind) == 0, kind

