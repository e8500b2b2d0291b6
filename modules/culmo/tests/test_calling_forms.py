"""The three calling forms, the interpreter's argument-count errors, and
results of each kind crossing back."""

import pytest

from conftest import hexaddr, journal_count, last_call
from culmo._culmo import ffi, lib


def test_no_argument_form_returns_each_result_kind():
    assert lib.heap_memory_usage() == 0x123456789ABC
    # The top bit is set: only an unsigned conversion reads it right.
    assert lib.sqlite_memory_usage() == 0xFEDCBA9876543210
    assert lib.is_monitored() is True
    assert ffi.string(lib.monitor_session_id()) == b"monitor-session-0001"
    assert ffi.string(lib.auto_updater_get_updater_id()) == b"vantile-updater-standin"
    assert ffi.string(lib.process_architecture()) == b"x64"
    assert lib.culmo_context_get_current() == ffi.NULL


def test_no_argument_form_returning_nothing():
    assert lib.notify_monitor_clean_termination() is None
    assert last_call() == "notify_monitor_clean_termination()"
    assert lib.is_monitored() is False


def test_one_argument_form(ctx):
    assert lib.culmo_context_cleanup(ctx) is None
    assert last_call() == f"culmo_context_cleanup({hexaddr(ctx)})"
    lib.write_machine_id_flagora_flag_to_disk(True)
    assert lib.read_machine_id_flagora_flag_from_cache() is True


def test_argument_tuple_form(ctx):
    lib.auto_updater_install_app(ctx, b"app-1", b"2.0", b"C:\\Vantile")
    assert last_call() == f'auto_updater_install_app({hexaddr(ctx)}, "app-1", "2.0", "C:\\\\Vantile")'
    assert lib.auto_updater_is_installing(b"app-1") is True
    assert lib.auto_updater_is_installing(b"app-2") is False


def test_integer_and_enumeration_arguments(ctx):
    lib.auto_updater_update(ctx, lib.Foreground, False)
    assert last_call() == f"auto_updater_update({hexaddr(ctx)}, 1, false)"
    reporter = lib.metrics_reporter_create_root(ctx)
    counter = lib.metrics_reporter_create_counter(reporter, b"ns", b"n", 0, ffi.NULL, ffi.NULL)
    lib.metrics_counter_increment_by(counter, 2**62)
    lib.metrics_counter_decrement_by(counter, -(2**62))
    assert last_call() == f"metrics_counter_decrement_by({hexaddr(counter)}, {-(2**62)})"
    stats = lib.metrics_reporter_create_stats(reporter, b"ns", b"s", 0, ffi.NULL, ffi.NULL)
    lib.metrics_stats_record(stats, 0.1)
    assert last_call() == f"metrics_stats_record({hexaddr(stats)}, 0.1)"
    lib.metrics_counter_destroy(counter)
    lib.metrics_stats_destroy(stats)
    lib.metrics_reporter_destroy(reporter)


@pytest.mark.parametrize("call, message", [
    # function of no argument given one
    (lambda: lib.heap_memory_usage(1), "culmo._culmo.Lib.heap_memory_usage() takes no arguments (1 given)"),
    # function of one argument given none, and two
    (lambda: lib.vntlog_drain(), "culmo._culmo.Lib.vntlog_drain() takes exactly one argument (0 given)"),
    (lambda: lib.vntlog_drain(ffi.NULL, ffi.NULL), 
     "culmo._culmo.Lib.vntlog_drain() takes exactly one argument (2 given)"),
    # functions of several arguments: the tuple unpacking names the function
    (lambda: lib.auto_updater_install_app(ffi.NULL, b"a", b"b"),
     "auto_updater_install_app expected 4 arguments, got 3"),
    (lambda: lib.vntlog_free_stats(ffi.NULL, 0, 0), "vntlog_free_stats expected 2 arguments, got 3"),
])
def test_argument_count_errors_name_the_function(call, message):
    before = journal_count()
    with pytest.raises(TypeError) as raised:
        call()
    assert str(raised.value) == message
    assert journal_count() == before, "the core function was called"


@pytest.mark.parametrize("call, error", [
    (lambda: lib.metrics_counter_increment_by(ffi.NULL, 2**63), OverflowError),
    (lambda: lib.keystore_create(b"p", -1), OverflowError),
    (lambda: lib.keystore_create(b"p", 2**32), OverflowError),
    (lambda: lib.metrics_stats_record(ffi.NULL, "1.5"), TypeError),
    (lambda: lib.auto_updater_is_installing("text, not bytes"), TypeError),
    (lambda: lib.auto_updater_update(ffi.NULL, -1, False), OverflowError),
    (lambda: lib.http_client_destroy(ffi.new("Stat *")), TypeError),
])
def test_unconvertible_arguments_never_reach_the_core(call, error):
    before = journal_count()
    with pytest.raises(error):
        call()
    assert journal_count() == before


def test_owned_text_goes_back_through_its_release_function(ctx, host_texts):
    channel = lib.culmo_context_get_channel_id(ctx)
    assert ffi.string(channel) == b"chan-7"
    assert ffi.typeof(channel) is ffi.typeof("char *")
    lib.culmo_context_free_string(channel)


def test_null_results_stay_null_pointer_objects():
    assert lib.keystore_create(ffi.NULL, 1) == ffi.NULL
    assert ffi.typeof(lib.keystore_create(b"", 1)) is ffi.typeof("void *")
