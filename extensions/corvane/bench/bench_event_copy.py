"""Benchmark: what copying each log event costs c_report_event, next to
what parsing it costs, for small events and for 64 KiB events.

c_report_event hands ParseFromString a read-only view over a copy of each
event that the interpreter owns. Both costs are measured inside the real
callback, over the stand-in engine: report_corvane_event stamps the time of
each event, and one batch gives the time per event as the distance between
its first and last stamps. In alternating rounds, for one event size:

  no copy  null events (nothing to copy), a parser that only takes len()
  copy     events of that size, the same parser: adds the copy
  parse    events of that size, a protocol-buffer LogEvent-like message
           (two strings and an integer, parsed by the C++ implementation)

copy - no copy is the copy's cost per event; parse - copy is the parse's,
the baseline. The ratio copy cost / parse cost is printed per size.

Run: cmake --build --preset native --target corvane_event_copy_bench
Not a test: timings on a shared machine vary, so it reports and never fails.
"""

import argparse
import ctypes
import gc
import pathlib
import statistics
import time
from types import SimpleNamespace

from google.protobuf import descriptor_pb2, descriptor_pool, message_factory

import corvane_python
from vantile.proto.corvane.sync_engine_pb2 import SyncEngineCreateArgs

CORE = ctypes.CDLL(str(pathlib.Path(corvane_python.__file__).resolve().parent.parent / "lib" / "libvantile_core.so"))
CORE.vantile_core_test_last_engine.restype = ctypes.c_void_p
CORE.vantile_core_test_emit_log_events.restype = ctypes.c_int32
CORE.vantile_core_test_emit_log_events.argtypes = [ctypes.c_void_p] * 4 + [ctypes.c_uint64]


def protobuf_log_event_class():
    field = descriptor_pb2.FieldDescriptorProto
    file = descriptor_pb2.FileDescriptorProto(name="bench_log_event.proto", package="bench", syntax="proto3")
    message = file.message_type.add(name="LogEvent")
    for number, (name, kind) in enumerate(
            [("level", field.TYPE_STRING), ("message", field.TYPE_STRING), ("time_us", field.TYPE_INT64)], 1):
        message.field.add(name=name, number=number, type=kind, label=field.LABEL_OPTIONAL)
    pool = descriptor_pool.DescriptorPool()
    pool.Add(file)
    return message_factory.MessageFactory(pool).GetPrototype(pool.FindMessageTypeByName("bench.LogEvent"))


class Context:
    def raw_ptr(self):
        return 0


def per_event(handle, data, lengths, count, log_event):
    """Seconds per event of one batch of `count` events."""
    stamps = []
    stamp = stamps.append
    clock = time.perf_counter
    corvane_python.LogEvent = log_event
    corvane_python.report_corvane_event = lambda event, obj: stamp(clock())
    objects = (ctypes.c_void_p * count)()
    gc.disable()
    try:
        assert CORE.vantile_core_test_emit_log_events(handle, data, lengths, objects, count) == 0
    finally:
        gc.enable()
    assert len(stamps) == count, "an event was not delivered"
    return (stamps[-1] - stamps[0]) / (count - 1)


def measure(handle, event, count, rounds, parsed_class):
    keep = [ctypes.create_string_buffer(event, len(event)) for _ in range(count)]  # distinct library buffers
    events = (ctypes.c_void_p * count)(*[ctypes.addressof(b) for b in keep])
    nulls = (ctypes.c_void_p * count)()
    lengths = (ctypes.c_uint64 * count)(*[len(event)] * count)
    zero_lengths = (ctypes.c_uint64 * count)()
    just_len = lambda: SimpleNamespace(ParseFromString=len)  # noqa: E731
    variants = {
        "no copy": (nulls, zero_lengths, just_len),
        "copy": (events, lengths, just_len),
        "parse": (events, lengths, parsed_class),
    }
    results = {name: [] for name in variants}
    for _ in range(rounds + 1):  # the first round warms up
        for name, (data, sizes, log_event) in variants.items():
            results[name].append(per_event(handle, data, sizes, count, log_event))
    return {name: times[1:] for name, times in results.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=15)
    args = parser.parse_args()

    log_event = protobuf_log_event_class()
    engine = corvane_python.CorvaneSyncEngine(SyncEngineCreateArgs(""), object(), Context(), None)
    handle = CORE.vantile_core_test_last_engine()
    sizes = [
        ("small", log_event(level="INFO", message="sync engine: 12 files up to date", time_us=1_700_000_000_000_000), 4000),
        ("64 KiB", log_event(level="INFO", message="x" * (64 * 1024 - 16), time_us=1_700_000_000_000_000), 200),
    ]
    print(f"per event, median of {args.rounds} alternating rounds (one batch of N events each):")
    for label, message, count in sizes:
        event = message.SerializeToString()
        parsed = log_event()
        parsed.ParseFromString(event)
        assert parsed == message
        times = measure(handle, event, count, args.rounds, log_event)
        copy = [c - n for c, n in zip(times["copy"], times["no copy"])]
        parse = [p - c for p, c in zip(times["parse"], times["copy"])]
        ratios = [c / p for c, p in zip(copy, parse)]
        print(f"  {label:6s} event ({len(event):6d} bytes, N={count}): copy {statistics.median(copy) * 1e9:8.0f} ns"
              f"   parse (baseline) {statistics.median(parse) * 1e9:8.0f} ns"
              f"   ratio {statistics.median(ratios):.2f} (rounds {min(ratios):.2f} to {max(ratios):.2f})"
              f"   whole event in the callback {statistics.median(times['parse']) * 1e9:8.0f} ns")
    del engine


if __name__ == "__main__":
    main()
