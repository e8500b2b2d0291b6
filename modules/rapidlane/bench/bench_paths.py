#!/usr/bin/python3
"""Benchmark of rapidlane's path types against pathlib's pure paths.

Each time is the best of several runs, measured in this one run for both
sides, and printed with the ratio pathlib / rapidlane (higher is better for
rapidlane). Memory is measured in a fresh process per side. Run with build/native/python on PYTHONPATH, or through the
`rapidlane_bench` build target. Never part of the tests.
"""

import gc
import json
import os
import pathlib
import subprocess
import sys
import timeit
import tracemalloc

import rapidlane

REPEAT = 5
DISTINCT = 100_000


def interleaved_best(time_ours, time_theirs):
    """Best of REPEAT runs per side, the sides taking turns and each going
    first in every other round, so that a slow spell of this shared machine
    (or the processor still speeding up at the start) falls on both alike."""
    ours, theirs = [], []
    for run in range(REPEAT):
        turns = [(time_ours, ours), (time_theirs, theirs)]
        for measure, results in turns if run % 2 == 0 else reversed(turns):
            results.append(measure(run))
    return min(ours), min(theirs)


def best_pair_ns(ours_statement, theirs_statement, namespace, number, theirs_number=None):
    theirs_number = theirs_number or number

    def timer(statement, count):
        return lambda run: timeit.timeit(statement, globals=namespace, number=count) / count * 1e9

    return interleaved_best(timer(ours_statement, number), timer(theirs_statement, theirs_number))


def posix_texts(count, top="home", suffix=""):
    return [f"/{top}/user{i % 7}/projects/p{i // 1000 % 50}/src/module_{i}.py{suffix}" for i in range(count)]


def windows_texts(count, top="Users", suffix=""):
    return [f"C:\\{top}\\user{i % 7}\\Projects\\p{i // 1000 % 50}\\src\\Module_{i}.py{suffix}"
            for i in range(count)]


FLAVOURS = [
    ("posix", rapidlane.PosixPath, pathlib.PurePosixPath, posix_texts),
    ("windows", rapidlane.WinPath, pathlib.PureWindowsPath, windows_texts),
]


def time_pair(label, times, target=None):
    ours, theirs = times
    ratio = theirs / ours
    verdict = "" if target is None else ("  (target {}x: {})".format(target, "met" if ratio >= target else "MISSED"))
    print(f"  {label:<44} rapidlane {ours:8.0f} ns   pathlib {theirs:8.0f} ns   ratio {ratio:6.1f}x{verdict}")
    return ratio


def loop_over(texts, make):
    """A statement that builds every text into a path and takes its str()."""
    return f"for s in texts: str({make}(s))"


def bench_flavour(name, ours, theirs, make_texts):
    print(f"{name}: {ours.__name__} against {theirs.__name__}")
    batch = make_texts(2000)
    per = len(batch)

    # Construction from a string, then str(): every path already interned.
    alive = [ours(s) for s in batch]
    ns = {"texts": batch, "R": ours, "P": theirs}
    ours_ns, theirs_ns = best_pair_ns(loop_over(batch, "R"), loop_over(batch, "P"), ns, 20)
    time_pair("construct + str, already interned", (ours_ns / per, theirs_ns / per), 10)

    # Paths that do not exist yet, each dying right after its str(): a new
    # file in folders that are alive (the usual case), and a path whose
    # folders are new as well. Every run gets texts of its own.
    time_pair("construct + str, new file in live folders", new_paths_pair(ours, theirs, make_texts, True), 10)
    time_pair("construct + str, new file in new folders", new_paths_pair(ours, theirs, make_texts, False), 10)
    del alive

    text = batch[123]
    a, b = ours(text), ours(text)
    pa, pb = theirs(text), theirs(text)
    hash(pa), hash(pb), pa == pb  # pathlib caches both on first use
    ns = {"a": a, "b": b, "pa": pa, "pb": pb, "d": {a: 1}, "pd": {pa: 1}}
    number = 500_000
    time_pair("hash", best_pair_ns("hash(a)", "hash(pa)", ns, number))
    time_pair("== of an equal path built separately", best_pair_ns("a == b", "pa == pb", ns, number), 4)
    time_pair("dict lookup of an equal path built separately", best_pair_ns("d[b]", "pd[pb]", ns, number), 4)

    # join of two components: the joined path is built anew every time
    # (nothing keeps it alive), and once with the result kept alive.
    number = 200_000
    join = ("a.join('lib', 'x.py')", "pa.joinpath('lib', 'x.py')")
    time_pair("join of two components (new each time)", best_pair_ns(*join, ns, number), 10)
    kept = a.join("lib", "x.py")
    time_pair("join of two components (already interned)", best_pair_ns(*join, ns, number), 10)
    del kept

    # vn_lower is computed once per path and cached; pathlib has no such
    # form, so its baseline is the path of the lower-cased string.
    ns["T"] = theirs
    a.vn_lower()
    time_pair("vn_lower (cached)", best_pair_ns("a.vn_lower()", "T(str(pa).lower())", ns, number, number // 10))
    print(f"  memory per distinct path over {DISTINCT:,} paths, each side in a process of its own:")
    memory_pair(name)


def new_paths_pair(ours, theirs, make_texts, keep_folders):
    """Construction and str() of paths that do not exist yet, per side. With
    keep_folders, existing files keep their folders alive and the new paths
    are their siblings; otherwise every run starts in a new top folder."""
    existing = [[cls(t) for t in make_texts(DISTINCT)] for cls in (ours, theirs)] if keep_folders else []

    def texts_of_run(run):
        if keep_folders:
            return make_texts(DISTINCT, suffix=f".new{run}")[run::REPEAT]
        return make_texts(DISTINCT // REPEAT, top=f"fresh{run}")

    def timer(cls):
        def measure(run):
            texts = texts_of_run(run)
            return timeit.timeit(loop_over(texts, "R"), globals={"texts": texts, "R": cls}, number=1) / len(texts) * 1e9
        return measure

    times = interleaved_best(timer(ours), timer(theirs))
    del existing
    return times


# Memory is measured in a process of its own per side, traced from its start
# (-X tracemalloc): then every release counts as well, also that of a table
# the interpreter outgrew while the paths were made, and nothing made before
# (a pool block, the intern table, the interned strings) is used for free.
LARGE = 64 * 1024  # tables and the list's array; every path object, text and list is smaller


def traced_bytes(snapshot):
    """{"pool": blocks of the slab pool (a tracemalloc domain of its own),
    "large": allocations of LARGE bytes and more, "small": the rest}."""
    pool = snapshot.filter_traces([tracemalloc.DomainFilter(False, 0)]).traces
    heap = snapshot.filter_traces([tracemalloc.DomainFilter(True, 0)]).traces
    return {"pool": sum(t.size for t in pool),
            "large": sum(t.size for t in heap if t.size >= LARGE),
            "small": sum(t.size for t in heap if t.size < LARGE)}


def memory_child(flavour_name, side):
    """Prints the bytes per distinct path, by kind, as JSON."""
    name, ours, theirs, make_texts = next(f for f in FLAVOURS if f[0] == flavour_name)
    make = ours if side == "rapidlane" else theirs
    texts = make_texts(DISTINCT)
    gc.collect()
    before = traced_bytes(tracemalloc.take_snapshot())
    paths = [make(s) for s in texts]
    gc.collect()
    after = traced_bytes(tracemalloc.take_snapshot())
    per_path = {kind: (after[kind] - before[kind]) / len(texts) for kind in after}
    per_path["list"] = sys.getsizeof(paths) / len(texts)  # the list that keeps them, the same on both sides
    print(json.dumps(per_path))


def measured_memory(flavour_name, side):
    command = [sys.executable, "-X", "tracemalloc", os.path.abspath(__file__), "--memory", flavour_name, side]
    done = subprocess.run(command, capture_output=True, text=True, check=True)
    return json.loads(done.stdout)


def memory_pair(flavour_name):
    ours = measured_memory(flavour_name, "rapidlane")
    theirs = measured_memory(flavour_name, "pathlib")
    ours_total = ours["pool"] + ours["large"] + ours["small"]
    theirs_total = theirs["pool"] + theirs["large"] + theirs["small"]
    ratio = ours_total / theirs_total
    verdict = "met" if ratio <= 1 / 3 else "MISSED"
    print(f"    rapidlane {ours_total:6.0f} B   pathlib {theirs_total:6.0f} B   "
          f"rapidlane/pathlib {ratio:.2f} (target at most 0.33: {verdict})")
    print(f"    rapidlane: pool slots {ours['pool']:.0f} B, component texts {ours['small']:.0f} B, "
          f"intern table {ours['large'] - ours['list']:.0f} B, the list {ours['list']:.0f} B")


def main():
    print(f"rapidlane {rapidlane.__file__}\nPython {sys.version.split()[0]}; best of {REPEAT} runs\n")
    for flavour in FLAVOURS:
        bench_flavour(*flavour)
        print()
    if rapidlane._get_interned_objects():
        print("note: paths still alive at the end:", len(rapidlane._get_interned_objects()))


if __name__ == "__main__":
    if sys.argv[1:2] == ["--memory"]:
        memory_child(*sys.argv[2:4])
    else:
        main()
