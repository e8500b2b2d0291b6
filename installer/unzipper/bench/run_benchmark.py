#!/usr/bin/python3
"""Times the extraction core against Info-ZIP unzip and Python's zipfile on
one generated archive of about 200 MB (some 2,000 entries), in one run, and
prints wall-time ratios and peak memory.

    /usr/bin/python3 installer/unzipper/bench/run_benchmark.py [--runs N]

Needs the native build (cmake --build --preset native). The archive is made
once and kept in build/native/unzipper-bench/; extraction goes to a scratch
directory beside it. Not a test: nothing here gates CI.
"""

import argparse
import os
import pathlib
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

ROOT = pathlib.Path(__file__).resolve().parents[3]
BUILD = ROOT / "build" / "native"
WORK = BUILD / "unzipper-bench"
ARCHIVE = WORK / "bench-v1.zip"
CORE = BUILD / "bin" / "unzipper_extract_bench"

LEVELS = ["INFO", "INFO", "INFO", "DEBUG", "WARN", "ERROR"]
COMPONENTS = ["sync.engine", "net.http", "fs.watcher", "auth.token", "store.db", "ui.tray"]
MESSAGES = ["request completed", "cache miss for key", "retrying upload of chunk", "file changed on disk",
            "token refreshed", "queue length", "connection reused", "checksum verified"]


def log_text(rng: random.Random, size: int) -> bytes:
    """Log-like text: timestamps, levels, components, ids and numbers."""
    lines = []
    total = 0
    t = rng.randrange(10**9)
    while total < size:
        t += rng.randrange(1, 5000)
        line = "2024-03-%02d %02d:%02d:%02d.%03d %-5s [%s] %s id=%08x n=%d elapsed=%dms\n" % (
            1 + t // 86_400_000 % 28, t // 3_600_000 % 24, t // 60_000 % 60, t // 1000 % 60, t % 1000,
            rng.choice(LEVELS), rng.choice(COMPONENTS), rng.choice(MESSAGES), rng.getrandbits(32),
            rng.randrange(100_000), rng.randrange(2000))
        lines.append(line)
        total += len(line)
    return "".join(lines).encode()[:size]


def make_archive(path: pathlib.Path) -> None:
    rng = random.Random(20240301)
    tmp = path.with_suffix(".tmp")
    with zipfile.ZipFile(tmp, "w") as archive:
        def add(name, data, method):
            info = zipfile.ZipInfo(name, date_time=(2024, 3, 1, 12, 0, 0))
            info.compress_type = method
            archive.writestr(info, data)

        for i in range(40):  # large log files, deflated
            add(f"logs/service-{i:02d}.log", log_text(rng, 5 * 1024 * 1024), zipfile.ZIP_DEFLATED)
        for i in range(30):  # large random files, half deflated, half stored
            method = zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED
            add(f"blobs/blob-{i:02d}.bin", rng.randbytes(4 * 1024 * 1024), method)
        for i in range(1930):  # many small files in nested directories
            name = f"assets/{i % 23:02d}/{i % 7}/item-{i:04d}"
            size = rng.randrange(100, 40 * 1024)
            if i % 3:
                add(name + ".txt", log_text(rng, size), zipfile.ZIP_DEFLATED)
            else:
                add(name + ".dat", rng.randbytes(size), zipfile.ZIP_STORED if i % 2 else zipfile.ZIP_DEFLATED)
    tmp.rename(path)


def run_once(command, cwd) -> tuple[float, int, str]:
    """Wall seconds, peak resident KiB and standard error of one run. The
    peak comes from GNU time: a child forked by this (large) interpreter
    would report the interpreter's own size as its peak."""
    with tempfile.NamedTemporaryFile("r") as peak_file:
        start = time.perf_counter()
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file.name, *command], cwd=cwd,
                              stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        wall = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit(f"{command[0]} failed ({done.returncode}): {done.stderr.decode()}")
        return wall, int(peak_file.read().split()[-1]), done.stderr.decode()


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--runs", type=int, default=5, help="runs of each tool (the best counts)")
    options = parser.parse_args()

    if not CORE.exists():
        sys.exit(f"{CORE} is missing: build the native preset first")
    WORK.mkdir(parents=True, exist_ok=True)
    if not ARCHIVE.exists():
        print(f"making {ARCHIVE} ...", flush=True)
        make_archive(ARCHIVE)
    with zipfile.ZipFile(ARCHIVE) as archive:
        infos = archive.infolist()
    total = sum(i.file_size for i in infos)
    print(f"archive: {ARCHIVE.stat().st_size / 1e6:.0f} MB, {len(infos)} entries, {total / 1e6:.0f} MB extracted")

    target = WORK / "out"
    tools = {
        "ours": [str(CORE), str(ARCHIVE), str(target)],
        "unzip": ["unzip", "-o", "-q", str(ARCHIVE), "-d", str(target)],
        "zipfile": ["/usr/bin/python3", "-c",
                    "import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])",
                    str(ARCHIVE), str(target)],
    }
    walls = {name: [] for name in tools}
    peaks = {name: 0 for name in tools}
    working = []
    for _ in range(options.runs):
        for name, command in tools.items():  # interleaved, so drifts hit every tool alike
            shutil.rmtree(target, ignore_errors=True)
            target.mkdir()
            wall, peak, stderr = run_once(command, WORK)
            walls[name].append(wall)
            peaks[name] = max(peaks[name], peak)
            if name == "ours":
                fields = dict(item.split("=") for item in stderr.split())
                working.append(int(fields["peak_kib"]) - int(fields["baseline_kib"]))
    shutil.rmtree(target, ignore_errors=True)

    print(f"{'tool':8} {'best s':>8} {'median s':>9} {'peak RSS MiB':>13}")
    for name in tools:
        print(f"{name:8} {min(walls[name]):8.3f} {statistics.median(walls[name]):9.3f} {peaks[name] / 1024:13.1f}")
    best = {name: min(values) for name, values in walls.items()}
    print(f"zipfile / ours: {best['zipfile'] / best['ours']:.2f}x  (target at least 1.5x)")
    print(f"unzip / ours:   {best['unzip'] / best['ours']:.2f}x  (target at least 2x)")
    print(f"ours, working memory above the baseline: {max(working)} KiB (target at most 1024 KiB)")


if __name__ == "__main__":
    main()
