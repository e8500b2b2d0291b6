"""Benchmark of the wirl binding over the stand-in transport library.

Unary: round trips through a dfc_transport_pair and a handler that answers at
once, side by side (in alternating rounds) with the pure-Python baseline of
the same shape, ThreadPoolExecutor(1).submit(handler, ...).result(). Target:
a round trip costs at most half the baseline's.

Streams: items per second that a library thread puts into a WirlQueue
through _stream_item. Target: at least 1,000,000.

Run: cmake --build --preset native --target wirl_bench
(or PYTHONPATH=build/native/python /usr/bin/python3 bench_wirl.py).
Not a test: timings on a shared machine vary, so it reports and never fails.
"""

import argparse
import ctypes
import gc
import pathlib
import statistics
import time
from concurrent.futures import Future, ThreadPoolExecutor

import wirl

LIB = ctypes.CDLL(str(pathlib.Path(wirl.__file__).resolve().parent.parent / "lib" / "libvantile_wirl.so"))
LIB.wirl_test_take_stream.restype = ctypes.c_uint64
LIB.wirl_test_take_stream.argtypes = [ctypes.c_char_p, ctypes.c_int32]
LIB.wirl_test_stream_items.argtypes = [ctypes.c_uint64, ctypes.c_char_p, ctypes.c_uint64, ctypes.c_uint64]
LIB.wirl_test_stream_done.argtypes = [ctypes.c_uint64]
LIB.wirl_test_wait_stream_closed.argtypes = [ctypes.c_uint64, ctypes.c_int32]
LIB.wirl_test_set_quick_answer_wait.argtypes = [ctypes.c_int32]

REQUEST = b"0123456789abcdef"


def answer_now(path, request):
    future = Future()
    future.set_result(request)
    return future


def plain_handler(path, request):
    return request


def per_call(run, calls):
    gc.disable()
    try:
        start = time.perf_counter()
        run(calls)
        return (time.perf_counter() - start) / calls
    finally:
        gc.enable()


def measure_unary(rounds, calls, quick_answer_wait_us):
    LIB.wirl_test_set_quick_answer_wait(quick_answer_wait_us)
    client, server = wirl.dfc_transport_pair()
    server.register_unary(answer_now)
    server.serve()
    executor = ThreadPoolExecutor(1)

    def binding(n):
        unary = client.unary
        for _ in range(n):
            unary("/bench", REQUEST).result()

    def baseline(n):
        submit = executor.submit
        for _ in range(n):
            submit(plain_handler, "/bench", REQUEST).result()

    binding(1000)
    baseline(1000)
    ours, theirs = [], []
    for _ in range(rounds):
        ours.append(per_call(binding, calls))
        theirs.append(per_call(baseline, calls))
    executor.shutdown()
    server.close()
    LIB.wirl_test_set_quick_answer_wait(100)
    return ours, theirs


def measure_stream(rounds, items):
    client, server = wirl.dfc_transport_pair()
    rates = []
    for number in range(rounds):
        path = f"/bench/stream/{number}".encode()
        queue = client.streaming(path.decode(), b"")
        stream = LIB.wirl_test_take_stream(path, 5000)
        start = time.perf_counter()
        LIB.wirl_test_stream_items(stream, REQUEST, len(REQUEST), items)
        LIB.wirl_test_stream_done(stream)
        # ctypes lets go of the interpreter lock here, so only the library
        # thread runs Python code until the stream has ended.
        assert LIB.wirl_test_wait_stream_closed(stream, 120_000) == 0
        elapsed = time.perf_counter() - start
        assert queue.qsize() == items + 1
        rates.append(items / elapsed)
        del queue
    server.close()
    return rates


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--calls", type=int, default=5000)
    parser.add_argument("--items", type=int, default=1_000_000)
    args = parser.parse_args()

    print(f"unary round trip, {args.rounds} alternating rounds of {args.calls} calls (median per call):")
    for label, wait in [("binding + stand-in", 100), ("binding + stand-in, no quick-answer wait", 0)]:
        ours, theirs = measure_unary(args.rounds, args.calls, wait)
        ratios = [o / t for o, t in zip(ours, theirs)]
        print(f"  {label:42s} {statistics.median(ours) * 1e6:7.1f} us"
              f"   baseline ThreadPoolExecutor(1) {statistics.median(theirs) * 1e6:7.1f} us"
              f"   ratio {statistics.median(ratios):.2f} (rounds {min(ratios):.2f} to {max(ratios):.2f}; target <= 0.50)")

    rates = measure_stream(args.rounds, args.items)
    print(f"stream items into a WirlQueue from a library thread, {args.rounds} rounds of {args.items} items:")
    print(f"  median {statistics.median(rates):,.0f} items/s (rounds {min(rates):,.0f} to {max(rates):,.0f};"
          f" target >= 1,000,000)")


if __name__ == "__main__":
    main()
