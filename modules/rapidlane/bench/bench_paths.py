#!/usr/bin/python3
"""Benchmark of rapidlane's path types against pathlib's pure paths.

Each figure is the best of several runs, measured in this one run for both
sides, and printed with the ratio pathlib / rapidlane (higher is better for
rapidlane). Run with build/native/python on PYTHONPATH, or through the
`rapidlane_bench` build target. Never part of the tests.
"""

import gc
import pathlib
import sys
import timeit
import tracemalloc

import rapidlane

REPEAT = 5
DISTINCT = 100_000


def best_ns(statement, namespace, number):
    runs = timeit.repeat(statement, globals=namespace, number=number, repeat=REPEAT)
    return min(runs) / number * 1e9


def posix_texts(count, top="home", suffix=""):
    return [f"/{top}/user{i % 7}/projects/p{i // 1000 % 50}/src/module_{i}.py{suffix}" for i in range(count)]


def windows_texts(count, top="Users", suffix=""):
    return [f"C:\\{top}\\user{i % 7}\\Projects\\p{i // 1000 % 50}\\src\\Module_{i}.py{suffix}"
            for i in range(count)]


FLAVOURS = [
    ("posix", rapidlane.PosixPath, pathlib.PurePosixPath, posix_texts),
    ("windows", rapidlane.WinPath, pathlib.PureWindowsPath, windows_texts),
]


def time_pair(label, ours, theirs, target=None):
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
    time_pair("construct + str, already interned",
              best_ns(loop_over(batch, "R"), ns, 20) / per, best_ns(loop_over(batch, "P"), ns, 20) / per, 10)

    # Paths that do not exist yet, each dying right after its str(): a new
    # file in folders that are alive (the usual case), and a path whose
    # folders are new as well. Every run gets texts of its own.
    time_pair("construct + str, new file in live folders",
              new_path_ns(ours, make_texts, keep_folders=True),
              new_path_ns(theirs, make_texts, keep_folders=True), 10)
    time_pair("construct + str, new file in new folders",
              new_path_ns(ours, make_texts, keep_folders=False),
              new_path_ns(theirs, make_texts, keep_folders=False), 10)
    del alive

    text = batch[123]
    a, b = ours(text), ours(text)
    pa, pb = theirs(text), theirs(text)
    hash(pa), hash(pb), pa == pb  # pathlib caches both on first use
    ns = {"a": a, "b": b, "pa": pa, "pb": pb, "d": {a: 1}, "pd": {pa: 1}}
    number = 500_000
    time_pair("hash", best_ns("hash(a)", ns, number), best_ns("hash(pa)", ns, number))
    time_pair("== of an equal path built separately", best_ns("a == b", ns, number),
              best_ns("pa == pb", ns, number), 4)
    time_pair("dict lookup of an equal path built separately", best_ns("d[b]", ns, number),
              best_ns("pd[pb]", ns, number), 4)

    # join of two components: the joined path is built anew every time
    # (nothing keeps it alive), and once with the result kept alive.
    number = 200_000
    time_pair("join of two components (new each time)", best_ns("a.join('lib', 'x.py')", ns, number),
              best_ns("pa.joinpath('lib', 'x.py')", ns, number), 10)
    kept = a.join("lib", "x.py")
    time_pair("join of two components (already interned)", best_ns("a.join('lib', 'x.py')", ns, number),
              best_ns("pa.joinpath('lib', 'x.py')", ns, number), 10)
    del kept

    # vn_lower is computed once per path and cached; pathlib has no such
    # form, so its baseline is the path of the lower-cased string.
    ns["T"] = theirs
    a.vn_lower()
    time_pair("vn_lower (cached)", best_ns("a.vn_lower()", ns, number),
              best_ns("T(str(pa).lower())", ns, number // 10))
    print(f"  memory per distinct path over {DISTINCT:,} paths:")
    memory_pair(ours, theirs, make_texts)


def new_path_ns(cls, make_texts, keep_folders):
    """Construction and str() of paths that do not exist yet. With
    keep_folders, existing files keep their folders alive and the new paths
    are their siblings; otherwise every run starts in a new top folder."""
    existing = [cls(t) for t in make_texts(DISTINCT)] if keep_folders else []
    runs = []
    for run in range(REPEAT):
        if keep_folders:
            texts = make_texts(DISTINCT, suffix=f".new{run}")[run::REPEAT]
        else:
            texts = make_texts(DISTINCT // REPEAT, top=f"fresh{run}")
        runs.append(timeit.timeit(loop_over(texts, "R"), globals={"texts": texts, "R": cls}, number=1)
                    / len(texts) * 1e9)
    del existing
    return min(runs)


def traced_bytes(snapshot):
    """(all traced bytes, bytes outside the interpreter's own allocators)."""
    total = sum(trace.size for trace in snapshot.traces)
    heap = sum(trace.size for trace in snapshot.filter_traces([tracemalloc.DomainFilter(True, 0)]).traces)
    return total, total - heap


def traced_bytes_per_path(make, texts):
    """Bytes per path that tracemalloc sees while the paths are alive. The
    slab pool reports its blocks to tracemalloc under a domain of its own,
    which the second figure counts."""
    gc.collect()
    tracemalloc.start()
    before = traced_bytes(tracemalloc.take_snapshot())
    paths = [make(s) for s in texts]
    after = traced_bytes(tracemalloc.take_snapshot())
    tracemalloc.stop()
    del paths
    return [(a - b) / len(texts) for a, b in zip(after, before)]


def memory_pair(ours, theirs, make_texts):
    texts = make_texts(DISTINCT)
    ours_bytes, ours_pool = traced_bytes_per_path(ours, texts)
    theirs_bytes, _ = traced_bytes_per_path(theirs, texts)
    ratio = ours_bytes / theirs_bytes
    verdict = "met" if ratio <= 1 / 3 else "MISSED"
    print(f"    rapidlane {ours_bytes:6.0f} B (of which pool slots {ours_pool:.0f} B)   pathlib {theirs_bytes:6.0f} B   "
          f"rapidlane/pathlib {ratio:.2f} (target at most 0.33: {verdict})")
    heap_only = ours_bytes - ours_pool
    print(f"    without the pool blocks: rapidlane {heap_only:6.0f} B, rapidlane/pathlib {heap_only / theirs_bytes:.2f}")


def main():
    print(f"rapidlane {rapidlane.__file__}\nPython {sys.version.split()[0]}; best of {REPEAT} runs\n")
    for flavour in FLAVOURS:
        bench_flavour(*flavour)
        print()
    if rapidlane._get_interned_objects():
        print("note: paths still alive at the end:", len(rapidlane._get_interned_objects()))


if __name__ == "__main__":
    main()
