"""Per-call cost of a trivial bound function through culmo._culmo (cffi's
API mode), against the same function of the same library through ctypes
and through cffi's ABI mode, measured in one process. Every round times
each arm once, in a shuffled order, so that drift of the machine touches
all arms alike; the figures are medians over the rounds, with the cost of
the timing loop itself (an empty statement) taken off.

    PYTHONPATH=build/native/python /usr/bin/python3 modules/culmo/bench/bench_culmo_calls.py

Target: a call through culmo._culmo at least 1.2 times cheaper than
through ctypes. Every bound call releases and retakes the interpreter lock
and saves the error state; ctypes releases the lock around its calls too,
so these fixed steps keep the ratio near 1.2 to 1.3x. It never fails: it
is a measurement, not a test."""

import argparse
import ctypes
import pathlib
import random
import statistics
import timeit

import cffi

import culmo._culmo
from culmo._culmo import lib

TARGET_RATIO = 1.2
FUNCTION = "heap_memory_usage"  # no arguments, returns a uintptr_t constant


def core_library_path() -> pathlib.Path:
    # build/native/python/culmo/_culmo.*.so -> build/native/lib
    return pathlib.Path(culmo._culmo.__file__).resolve().parents[2] / "lib" / "libvantile_core.so"


def arms() -> dict:
    path = str(core_library_path())
    through_ctypes = getattr(ctypes.CDLL(path), FUNCTION)
    through_ctypes.restype = ctypes.c_size_t
    through_ctypes.argtypes = []

    abi = cffi.FFI()
    abi.cdef(f"uintptr_t {FUNCTION}(void);")
    through_abi = getattr(abi.dlopen(path), FUNCTION)

    through_api = getattr(lib, FUNCTION)
    results = {through_api(), through_ctypes(), through_abi()}
    assert len(results) == 1, f"the arms disagree: {results}"
    return {"culmo._culmo": through_api, "ctypes": through_ctypes, "cffi ABI": through_abi}


def per_call_ns(call, calls: int) -> float:
    return timeit.timeit(call, number=calls) / calls * 1e9


def loop_ns(calls: int) -> float:
    """The timing loop's own cost per pass."""
    return timeit.timeit("pass", number=calls) / calls * 1e9


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--calls", type=int, default=200_000)
    args = parser.parse_args()

    functions = arms()
    samples = {name: [] for name in functions}
    for _ in range(args.rounds):
        order = list(functions.items())
        random.shuffle(order)
        empty = loop_ns(args.calls)
        for name, function in order:
            samples[name].append(per_call_ns(function, args.calls) - empty)

    median = {name: statistics.median(values) for name, values in samples.items()}
    print(f"per-call cost of {FUNCTION}() ({args.rounds} rounds of {args.calls} calls, "
          f"timing loop taken off)")
    for name, value in median.items():
        print(f"  {name:13} {value:7.1f} ns")
    ctypes_ratio = median["ctypes"] / median["culmo._culmo"]
    abi_ratio = median["cffi ABI"] / median["culmo._culmo"]
    verdict = "met" if ctypes_ratio >= TARGET_RATIO else "NOT met"
    print(f"  ctypes / culmo._culmo   = {ctypes_ratio:.2f}x (target >= {TARGET_RATIO}x: {verdict})")
    print(f"  cffi ABI / culmo._culmo = {abi_ratio:.2f}x")


if __name__ == "__main__":
    main()
