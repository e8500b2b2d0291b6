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


def posix_texts(count):
    return [f"/home/user{i % 7}/projects/p{i // 1000 % 50}/src/module_{i}.py" for i in range(count)]


def windows_texts(count):
    return [f"C:\\Users\\user{i % 7}\\Projects\\p{i // 1000 % 50}\\src\\Module_{i}.py" for i in range(count)]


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
    """A statement that builds and prints every text once."""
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

    # The same for paths that do not exist yet: every run gets fresh texts,
    # and each path dies right after its str() (its parents stay alive).
    fresh_ours = [make_texts(DISTINCT)[i::REPEAT] for i in range(REPEAT)]
    fresh_ours = [[s + ".new" for s in chunk] for chunk in fresh_ours]
    runs = []
    for chunk in fresh_ours:
        ns = {"texts": chunk, "R": ours}
        runs.append(timeit.timeit(loop_over(chunk, "R"), globals=ns, number=1) / len(chunk) * 1e9)
    ours_new = min(runs)
    ns = {"texts": fresh_ours[0], "P": theirs}
    theirs_new = best_ns(loop_over(fresh_ours[0], "P"), ns, 1) / len(fresh_ours[0])
    time_pair("construct + str, new path", ours_new, theirs_new, 10)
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


def traced_bytes_per_path(make, texts):
    gc.collect()
    tracemalloc.start()
    before = tracemalloc.get_traced_memory()[0]
    paths = [make(s) for s in texts]
    for p in paths:  # what the client does with paths: print and hash them
        str(p)
        hash(p)
    after = tracemalloc.get_traced_memory()[0]
    tracemalloc.stop()
    del paths
    return (after - before) / len(texts)


def memory_pair(ours, theirs, make_texts):
    texts = make_texts(DISTINCT)
    ours_bytes = traced_bytes_per_path(ours, texts)
    theirs_bytes = traced_bytes_per_path(theirs, texts)
    ratio = ours_bytes / theirs_bytes
    verdict = "met" if ratio <= 1 / 3 else "MISSED"
    print(f"    rapidlane {ours_bytes:6.0f} B   pathlib {theirs_bytes:6.0f} B   "
          f"rapidlane/pathlib {ratio:.2f} (target at most 0.33: {verdict})")


def main():
    print(f"rapidlane {rapidlane.__file__}\nPython {sys.version.split()[0]}; best of {REPEAT} runs\n")
    for flavour in FLAVOURS:
        bench_flavour(*flavour)
        print()
    if rapidlane._get_interned_objects():
        print("note: paths still alive at the end:", len(rapidlane._get_interned_objects()))


if __name__ == "__main__":
    main()
