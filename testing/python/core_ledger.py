"""The ownership ledger of the stand-in core library, through ctypes: what
its engine and bound halves handed out and was not given back, and the
releases it refused (freed twice, or never handed out)."""

import ctypes

LEDGER_SIGNATURES = {
    "vantile_core_test_live_count": (ctypes.c_uint64, [ctypes.c_char_p]),
    "vantile_core_test_fault_count": (ctypes.c_uint64, []),
    "vantile_core_test_fault_text": (ctypes.c_int64, [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_uint64]),
    "vantile_core_test_clear_faults": (None, []),
}


def read_text(read, index: int) -> str:
    """Text `index` of a hook that copies it into a buffer and returns its
    full length (-1 when there is none): asked once for the length, then
    with room for all of it."""
    length = read(index, None, 0)
    if length < 0:
        raise IndexError(index)
    buffer = ctypes.create_string_buffer(length + 1)
    read(index, buffer, length + 1)
    return buffer.value.decode("utf-8", "backslashreplace")


def faults(core) -> list[str]:
    return [read_text(core.vantile_core_test_fault_text, index)
            for index in range(core.vantile_core_test_fault_count())]


def live_count(core, kind: str | None = None) -> int:
    """How many things of `kind` are live; every kind when None."""
    return core.vantile_core_test_live_count(None if kind is None else kind.encode())
