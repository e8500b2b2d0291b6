"""heapgauge: the counting allocators, their totals and the module's
interface."""

import ctypes
import gc
import re
import subprocess
import sys
import threading

import pytest

import heapgauge

BLOCK = 1_000_000  # far above 512 bytes: served by the raw domain


@pytest.fixture
def enabled():
    heapgauge.enable()
    yield
    heapgauge.disable()


def raw():
    return heapgauge.metrics().allocated_raw_bytes


def objects():
    return heapgauge.metrics().allocated_object_bytes


def run_fresh(code):
    done = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    return done.stdout.strip()


def test_zero_before_the_first_enable():
    assert run_fresh("import heapgauge; print(repr(heapgauge.metrics()))") == \
        "<Metrics allocated_raw_bytes=0 allocated_object_bytes=0>"


def test_zero_after_disable_and_stays_so():
    heapgauge.enable()
    kept = bytes(BLOCK)
    assert raw() >= BLOCK
    heapgauge.disable()
    assert (raw(), objects()) == (0, 0)
    del kept  # taken while enabled, released through the reinstalled allocator
    assert (raw(), objects()) == (0, 0)


def test_disable_when_not_enabled_does_nothing():
    heapgauge.disable()
    assert (raw(), objects()) == (0, 0)


def test_large_allocation_moves_the_raw_total_by_its_block_size(enabled):
    before = raw()
    block = bytes(BLOCK)
    grown = raw() - before
    assert BLOCK <= grown < BLOCK + 8192
    del block
    assert raw() == before


def test_second_enable_changes_nothing(enabled):
    heapgauge.enable()  # would count every block twice if it wrapped the counting allocator
    before = raw()
    block = bytes(BLOCK)
    assert BLOCK <= raw() - before < BLOCK + 8192
    del block


def test_enable_again_after_disable(enabled):
    heapgauge.disable()
    heapgauge.enable()
    before = raw()
    block = bytes(BLOCK)
    assert BLOCK <= raw() - before < BLOCK + 8192
    del block


def test_block_from_before_enable_takes_the_total_below_zero():
    old = bytes(BLOCK)
    heapgauge.enable()
    try:
        del old
        assert raw() > 2**64 - 2 * BLOCK
    finally:
        heapgauge.disable()


def test_realloc_counts_the_difference(enabled):
    grow = bytearray(BLOCK)
    before = raw()
    grow.extend(bytes(BLOCK))  # realloc of the buffer to twice its size
    assert BLOCK <= raw() - before < BLOCK + 16384


def interpreter_arena_size():
    # _debugmallocstats writes to the C stderr: "N arenas * SIZE bytes/arena".
    done = subprocess.run([sys.executable, "-c", "import sys; sys._debugmallocstats()"],
                          capture_output=True, text=True, timeout=60)
    return int(re.search(r"arenas \* (\d+) bytes/arena", done.stderr).group(1))


def test_arena_total_moves_in_whole_arenas(enabled):
    arena = interpreter_arena_size()
    before = objects()
    many = [object() for _ in range(400_000)]  # several arenas of small objects
    grown = objects() - before
    assert grown >= arena and grown % arena == 0
    del many
    gc.collect()
    shrunk = objects() - before
    assert shrunk % arena == 0 and shrunk < grown


def test_counting_stays_exact_with_threads_allocating_without_the_gil(enabled):
    # CDLL calls release the GIL, so these raw-domain calls run truly in
    # parallel; a lost update would leave the total off by a block.
    python = ctypes.CDLL(None)
    python.PyMem_RawMalloc.restype = ctypes.c_void_p
    python.PyMem_RawMalloc.argtypes = [ctypes.c_size_t]
    python.PyMem_RawFree.argtypes = [ctypes.c_void_p]
    threads_count, rounds, size = 4, 3000, 4000
    ready, allocated, measured = (threading.Barrier(threads_count + 1) for _ in range(3))

    # Made up front: ctypes arrays are raw-domain blocks themselves.
    kept = [(ctypes.c_void_p * rounds)() for _ in range(threads_count)]

    def work(blocks):
        ready.wait()
        for i in range(rounds):
            blocks[i] = python.PyMem_RawMalloc(size)
            python.PyMem_RawFree(python.PyMem_RawMalloc(size))
        allocated.wait()
        measured.wait()
        for i in range(rounds):
            python.PyMem_RawFree(blocks[i])

    workers = [threading.Thread(target=work, args=(blocks,)) for blocks in kept]
    for worker in workers:
        worker.start()
    ready.wait()
    before = raw()
    allocated.wait()
    held = raw() - before
    measured.wait()
    for worker in workers:
        worker.join()
    usable_size = python.malloc_usable_size
    usable_size.argtypes = [ctypes.c_void_p]
    probe = python.PyMem_RawMalloc(size)
    one_block = usable_size(probe)
    python.PyMem_RawFree(probe)
    # The barriers' own locks are small raw blocks too: allow for a few.
    assert abs(held - threads_count * rounds * one_block) < one_block
    assert abs(raw() - before) < one_block


def test_metrics_record():
    metrics = heapgauge.metrics()
    assert repr(metrics) == "<Metrics allocated_raw_bytes=0 allocated_object_bytes=0>"
    with pytest.raises(AttributeError):
        metrics.allocated_raw_bytes = 1
    with pytest.raises(TypeError):
        heapgauge.Metrics()
    assert heapgauge.Metrics.allocated_raw_bytes.__doc__ == \
        "The number of bytes allocated by the raw allocator. 0 if instrumentation is disabled."
    assert heapgauge.Metrics.allocated_object_bytes.__doc__ == \
        "The number of bytes allocated by the object allocator. 0 if instrumentation is disabled."


def test_repr_shows_both_numbers(enabled):
    metrics = heapgauge.metrics()
    assert repr(metrics) == (f"<Metrics allocated_raw_bytes={metrics.allocated_raw_bytes} "
                             f"allocated_object_bytes={metrics.allocated_object_bytes}>")


def test_module_contents():
    assert heapgauge.__version__ == "dev"
    names = [name for name in vars(heapgauge) if not name.startswith("__")]
    assert names == ["enable", "disable", "metrics", "Metrics"]
    assert heapgauge.enable.__doc__.endswith(
        "\n\nEnable the allocator instrumentation.\n\n"
        "This should be called as early in interpreter startup as possible, since\n"
        "any allocations before that are not counted.\n")
    assert heapgauge.disable.__doc__.endswith("\n\nDisable the allocator instrumentation.\n")
    assert heapgauge.metrics.__doc__.endswith(
        "\n\nReturn a Metrics object representing the current allocations.\n")
    for subject in ["raw", "arena", "512 bytes", "3.11"]:
        assert subject in heapgauge.__doc__


def test_functions_take_no_arguments():
    for function in [heapgauge.enable, heapgauge.disable, heapgauge.metrics]:
        with pytest.raises(TypeError):
            function(1)
