"""heapgauge's overhead against instrumentation off, and tracemalloc's for
comparison, measured inside one process: every round runs each arm once, in
a shuffled order, so that drift of the machine touches all arms alike.

    PYTHONPATH=build/native/python /usr/bin/python3 modules/heapgauge/bench/heapgauge_overhead.py

Prints, per workload, the median time of each arm, the overhead of
heapgauge and tracemalloc over "off" (the median of their per-round
ratios), and the ratio of the two overheads ("inf" where heapgauge's is not
above zero),
with the targets: heapgauge at most 3% over off (35% for the large
allocations) and at least 8 times less overhead than tracemalloc. It never
fails: it is a measurement, not a test."""

import argparse
import gc
import json
import random
import statistics
import time
import tracemalloc

import heapgauge


def churn_containers():
    for i in range(30_000):
        items = [i, i + 1, i + 2]
        mapping = {"a": i, "b": items}
        pair = (items, mapping, i)
        del items, mapping, pair


def make_document():
    records = [{"id": i, "name": f"item-{i}", "tags": ["alpha", "beta", "gamma"],
                "value": i * 0.5, "nested": {"key": i, "flag": i % 2 == 0}}
               for i in range(8_500)]
    return json.dumps(records)


DOCUMENT = make_document()


def parse_document():
    json.loads(DOCUMENT)


class Item:
    def __init__(self, name, label):
        self.name = name
        self.label = label


def small_objects_with_strings():
    items = [Item(f"name-{i}", str(i) * 3) for i in range(25_000)]
    del items


def large_allocations():
    # Above 512 bytes the object allocator hands requests to the raw domain.
    for i in range(30_000):
        block = bytes(600 + (i % 8) * 400)
        del block


WORKLOADS = {
    "churn of small lists, dicts and tuples": (churn_containers, 0.03),
    f"json.loads of a {len(DOCUMENT) / 1e6:.2f} MB document": (parse_document, 0.03),
    "many small objects with strings": (small_objects_with_strings, 0.03),
    "allocations above 512 bytes": (large_allocations, 0.35),
}

ARMS = {
    "off": (lambda: None, lambda: None),
    "heapgauge": (heapgauge.enable, heapgauge.disable),
    "tracemalloc": (tracemalloc.start, tracemalloc.stop),
}


def timed(workload, start, stop):
    gc.collect()
    start()
    began = time.perf_counter_ns()
    workload()
    elapsed = time.perf_counter_ns() - began
    stop()
    return elapsed


def measure(workload, rounds):
    """The median time of each arm, and the median over the rounds of each
    arm's time relative to "off" in the same round: pairing the arms of a
    round cancels drift of the machine between rounds."""
    times = {arm: [] for arm in ARMS}
    order = list(ARMS)
    for round_number in range(rounds + 1):
        random.shuffle(order)
        this_round = {arm: timed(workload, *ARMS[arm]) for arm in order}
        if round_number:  # the first round only warms up
            for arm, elapsed in this_round.items():
                times[arm].append(elapsed)
    medians = {arm: statistics.median(values) for arm, values in times.items()}
    overheads = {arm: statistics.median(t / off for t, off in zip(values, times["off"])) - 1
                 for arm, values in times.items()}
    return medians, overheads


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--rounds", type=int, default=61)
    rounds = parser.parse_args().rounds
    print(f"{rounds} interleaved rounds per workload; median times")
    for name, (workload, target) in WORKLOADS.items():
        medians, overheads = measure(workload, rounds)
        off = medians["off"]
        gauge = overheads["heapgauge"]
        trace = overheads["tracemalloc"]
        ratio = trace / gauge if gauge > 0 else float("inf")  # no measurable overhead
        gauge_ok = "met" if gauge <= target else "MISSED"
        ratio_ok = "met" if ratio >= 8 else "MISSED"
        print(f"\n{name}")
        print(f"  off {off / 1e6:8.2f} ms   heapgauge {medians['heapgauge'] / 1e6:8.2f} ms   "
              f"tracemalloc {medians['tracemalloc'] / 1e6:8.2f} ms")
        print(f"  heapgauge overhead {gauge:+7.2%} (target at most {target:.0%}: {gauge_ok})")
        print(f"  tracemalloc overhead {trace:+7.2%}; tracemalloc / heapgauge overhead "
              f"{ratio:6.1f}x (target at least 8x: {ratio_ok})")


if __name__ == "__main__":
    main()
