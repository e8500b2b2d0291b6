"""Temporary storage for pointer arguments given as initializers: on the
stack up to 640 bytes per argument, above that a block of the interpreter's
object allocator that the call frees, also when a later argument fails."""

import gc
import tracemalloc

import pytest

from conftest import hexaddr, journal_count, last_call, texts
from culmo._culmo import ffi, lib


@pytest.fixture
def traced():
    tracemalloc.start()
    yield
    tracemalloc.stop()


def traced_during(call) -> tuple[int, int]:
    """Bytes the interpreter's allocators held at most during the call, and
    still held after it, beyond what they held when it began."""
    gc.collect()
    tracemalloc.reset_peak()
    start, _ = tracemalloc.get_traced_memory()
    call()
    held, peak = tracemalloc.get_traced_memory()
    return peak - start, held - start


@pytest.fixture
def reporter(ctx):
    handle = lib.metrics_reporter_create_root(ctx)
    yield handle
    lib.metrics_reporter_destroy(handle)


def observed_text_of(size: int) -> list[int]:
    """A uint8_t list initializer of `size` bytes holding a NUL-terminated text."""
    return [ord("v")] * (size - 1) + [0]


@pytest.mark.parametrize("size, in_a_block", [(640, False), (641, True)])
def test_storage_threshold_is_640_bytes(traced, reporter, size, in_a_block):
    metric_set = lib.metrics_reporter_create_set(reporter, b"ns", b"set", 0, ffi.NULL, ffi.NULL)
    # The first call builds the argument's type in the backend's table.
    lib.metrics_set_observe(metric_set, [0])
    value = observed_text_of(size)
    peak, held = traced_during(lambda: lib.metrics_set_observe(metric_set, value))
    line = last_call()
    lib.metrics_set_destroy(metric_set)
    assert line == f'metrics_set_observe({hexaddr(metric_set)}, "{"v" * (size - 1)}")'
    if in_a_block:
        # The block: a link word followed by the storage.
        assert peak >= size + 8
    else:
        assert peak < size
    assert held < size, "the block outlived the call"


def tags(count: int, prefix: bytes):
    return texts(*(prefix + b"%d" % i for i in range(count)))


@pytest.mark.parametrize("count, blocks", [(80, 0), (81, 2)])
def test_threshold_applies_to_each_argument_alone(traced, reporter, count, blocks):
    # 80 pointers are 640 bytes per list: 1280 for the call, yet no block.
    names, values = tags(count, b"n"), tags(count, b"v")
    made = [lib.metrics_reporter_create_counter(reporter, b"ns", b"warm-up", 0, [], [])]
    peak, held = traced_during(lambda: made.append(
        lib.metrics_reporter_create_counter(reporter, b"ns", b"c", count, names, values)))
    line = last_call()
    for counter in made:
        lib.metrics_counter_destroy(counter)
    if blocks:
        # Both blocks live together on the call's chain.
        assert peak >= 2 * (count * 8 + 8)
    else:
        assert peak < count * 8
    assert held < count * 8, "a block outlived the call"
    assert line.endswith(f'{count}, ["n0"="v0", ' + ", ".join(
        f'"n{i}"="v{i}"' for i in range(1, count)) + "])")


def test_list_of_100_texts_crosses_in_a_block(reporter):
    names, values = tags(100, b"name-"), tags(100, b"value-")
    child = lib.metrics_reporter_create_child(reporter, 100, names, values)
    line = last_call()
    assert line.startswith(f"metrics_reporter_create_child({hexaddr(reporter)}, 100, [")
    assert all(f'"name-{i}"="value-{i}"' in line for i in range(100))
    lib.metrics_reporter_destroy(child)


def test_no_tags_pass_a_count_of_zero(reporter):
    counter = lib.metrics_reporter_create_counter(reporter, b"ns", b"c", 0, ffi.NULL, ffi.NULL)
    assert last_call() == f'metrics_reporter_create_counter({hexaddr(reporter)}, "ns", "c", 0, [])'
    lib.metrics_counter_destroy(counter)


@pytest.mark.parametrize("failing_values, error", [
    ([7] * 100, TypeError),              # the second list's items cannot fill its storage
    ("not a list of texts", TypeError),  # the second argument is no initializer at all
])
def test_failed_second_argument_frees_the_first_block(traced, reporter, failing_values, error):
    names = tags(100, b"n")  # 800 bytes of storage: a block

    def failing_call():
        with pytest.raises(error):
            lib.metrics_reporter_create_counter(reporter, b"ns", b"c", 100, names, failing_values)

    failing_call()  # the first call may fill caches of the backend and the interpreter
    before_calls = journal_count()
    gc.collect()
    before, _ = tracemalloc.get_traced_memory()
    for _ in range(2000):
        failing_call()
    gc.collect()
    after, _ = tracemalloc.get_traced_memory()
    assert journal_count() == before_calls, "the core function was called"
    # Unfreed blocks would hold more than 800 bytes per call: 1.6 MB here.
    assert after - before < 16 * 1024


def test_failed_integer_after_a_block_frees_it(traced, ctx):
    # The block comes from the byte range, the failure from the count after it.
    payload = list(range(256)) * 3
    lib.flagora_add_account(ctx, payload, len(payload))
    gc.collect()
    before, _ = tracemalloc.get_traced_memory()
    for _ in range(2000):
        with pytest.raises(OverflowError):
            lib.flagora_add_account(ctx, payload, -1)
    gc.collect()
    after, _ = tracemalloc.get_traced_memory()
    assert after - before < 16 * 1024
