"""Records passed by value, out-parameters, owned buffers and byte ranges."""

import errno

import pytest

from conftest import HOOKS, address, byte_range, hexaddr, last_call, texts
from culmo._culmo import ffi, lib


def test_context_create_takes_the_host_record_by_value(ctx):
    assert last_call() == ('culmo_context_create({app_name="Vantile", app_version="311.2.7804", '
                           'build_channel="stable", channel_id="chan-7", build_id=NULL}, true, false)')


@pytest.fixture
def config_tree():
    """A full configuration tree and everything it points to."""
    keep = texts(b"C:\\cache", b"debug.log", b"uc.exe", b"up.exe", b"app.exe")
    database = ffi.new("DatabaseConfig *", {"recreate_database": True})
    common = ffi.new("CommonConfig *", {"cache_dir": keep[0], "database": database})
    disk = ffi.new("DiskLoggingConfig *", {"instance_id": 7, "backup_buffer_size": 4096})
    debug = ffi.new("DebugLoggingConfig *", {"write_to_console": True, "extra_file": keep[1]})
    logging = ffi.new("LoggingConfig *", {"disk_config": disk, "debug_config": debug})
    flagora = ffi.new("FlagoraConfig *", {"clear_cache_on_load": False})
    updater = ffi.new("AutoUpdaterConfig *", {"update_client_path": keep[2], "updater_path": keep[3],
                                              "app_path": keep[4]})
    config = ffi.new("ContextConfig *", {"common": common, "logging": logging, "metrics": True,
                                         "analytics": False, "flagora": flagora,
                                         "auto_updater": updater})
    return config, (keep, database, common, disk, debug, logging, flagora, updater)


def test_configure_takes_the_configuration_tree_by_value(ctx, config_tree):
    config, _ = config_tree
    assert lib.culmo_context_configure(ctx, config[0]) == lib.ConfigurationSuccess
    assert last_call() == (
        f"culmo_context_configure({hexaddr(ctx)}, {{common={{cache_dir=\"C:\\\\cache\", "
        "database={recreate_database=true}}, logging={disk_config={instance_id=7, "
        "backup_buffer_size=4096, fallback_write_fn=0x0}, debug_config={write_to_console=true, "
        "extra_file=\"debug.log\"}}, metrics=true, analytics=false, "
        "flagora={clear_cache_on_load=false}, auto_updater={update_client_path=\"uc.exe\", "
        "updater_path=\"up.exe\", app_path=\"app.exe\"}})")


def test_configure_failure_is_an_integer_status_with_errno(ctx):
    ffi.errno = 0
    # A dict names only some fields: the rest cross as zero, as ffi.new()
    # would leave them, not as whatever lay on the stack.
    status = lib.culmo_context_configure(ctx, {"common": ffi.NULL, "analytics": True})
    assert last_call() == (f"culmo_context_configure({hexaddr(ctx)}, {{common=NULL, logging=NULL, "
                           "metrics=false, analytics=true, flagora=NULL, auto_updater=NULL})")
    assert (status, type(status)) == (lib.ConfigurationFailedToOpenDatabase, int)
    assert status == 1
    # The error state the core function left is read back through the backend.
    assert ffi.errno == errno.EINVAL


def make_record(level, msg, pairs, keep):
    keys = texts(*(k for k, _ in pairs))
    values = texts(*(v for _, v in pairs))
    strings = texts(b"worker-1", b"sync.rs", msg)
    key_array, value_array = ffi.new("char *[]", keys), ffi.new("char *[]", values)
    keep += [keys, values, strings, key_array, value_array]
    return ffi.new("Record *", {"threadname": strings[0], "file": strings[1], "line": 42,
                                "level": level, "msg": strings[2], "num_kvs": len(pairs),
                                "keys": key_array, "values": value_array})


def read_stats(ctx):
    array = ffi.new("Stat **")
    count = ffi.new("uintptr_t *")
    lib.vntlog_get_stats(ctx, array, count)
    entries = [{name: getattr(array[0][i], name) for name, _ in ffi.typeof("Stat").fields}
               for i in range(count[0])]
    lib.vntlog_free_stats(array[0], count[0])
    return entries


def test_log_records_by_value_and_stats_out_parameters(ctx):
    keep = []
    record = make_record(lib.WARN, b"upload failed", [(b"path", b"/a"), (b"code", b"5")], keep)
    lib.vntlog_log(ctx, record[0])
    assert last_call() == (f'vntlog_log({hexaddr(ctx)}, {{threadname="worker-1", file="sync.rs", '
                           'line=42, level=2, msg="upload failed", num_kvs=2, '
                           'keys=["path", "code"], values=["/a", "5"]})')
    lib.culmo_context_cleanup(ctx)
    dropped = make_record(lib.INFO, b"late", [], keep)
    lib.vntlog_log_with_options(ctx, dropped[0], {"drop_if_cleaned_up": True})
    assert last_call().endswith(", {drop_if_cleaned_up=true})")
    lib.vntlog_log_with_options(ctx, dropped[0], {"drop_if_cleaned_up": False})

    stats = read_stats(ctx)
    assert len(stats) == 2
    assert (stats[0]["log_ts"], stats[0]["written_bytes"], stats[0]["records_dropped"]) == \
        (2, len(b"upload failed") + len(b"late"), 1)
    # The library stores the byte 0xFF: a signed byte reads -1.
    assert stats[1]["using_backup_buffer"] == -1
    assert (stats[1]["backups_found"], stats[1]["backups_recovered"]) == (3, 2)


def test_heap_usage_fills_each_tagged_form():
    result = ffi.new("HeapStatisticsResult *", {"tag": lib.Success})
    lib.process_heap_usage(result)
    assert (result.tag, result.success.size_in_use, result.success.time_to_retrieve_micros) == \
        (lib.Success, 0x123456789ABC, 42)

    result = ffi.new("HeapStatisticsResult *", {"tag": lib.RetrievalFailed})
    lib.process_heap_usage(result)
    assert (result.tag, result.retrieval_failed) == (lib.RetrievalFailed, -22)
    # The union member lies at offset 8, over the first word of `success`.
    assert ffi.cast("int32_t *", ffi.cast("char *", result) + 8)[0] == -22

    result = ffi.new("HeapStatisticsResult *", {"tag": lib.NotImplemented})
    lib.process_heap_usage(result)
    assert result.tag == lib.NotImplemented


def test_key_store_writes_into_caller_buffers():
    store = lib.keystore_create(b"C:\\keys", 3)
    buffer = ffi.new("char[]", 64)
    length = ffi.new("unsigned int *", 64)
    assert lib.keystore_retrieve_database_key(store, buffer, length) == lib.NoErr
    assert ffi.unpack(buffer, length[0]) == b"database:C:\\keys"

    generation = ffi.new("unsigned int *")
    length[0] = 64
    assert lib.keystore_retrieve_user_key(store, buffer, length, generation) == lib.MissingItem
    length[0] = 64
    assert lib.keystore_create_user_key(store, buffer, length) == lib.NoErr
    assert ffi.unpack(buffer, length[0]) == b"user:C:\\keys:3:1"

    ffi.errno = 0
    length[0] = 4
    status = lib.keystore_retrieve_user_key(store, buffer, length, generation)
    assert (status, length[0], ffi.errno) == (lib.BufferTooShort, len(b"user:C:\\keys:3:1"),
                                             errno.ERANGE)
    assert status == 1
    length[0] = 64
    assert lib.keystore_retrieve_user_key(store, buffer, length, generation) == lib.NoErr
    assert (ffi.unpack(buffer, length[0]), generation[0]) == (b"user:C:\\keys:3:1", 1)
    lib.keystore_destroy(store)


def test_owned_byte_buffers_go_back_with_their_length(ctx):
    length = ffi.new("uintptr_t *")
    features = lib.flagora_get_features(ctx, b"sync", length)
    assert byte_range(features, length[0]) == b"features:sync"
    lib.flagora_free_features(features, length[0])

    lib.flagora_add_feature_overrides(ctx, b"\x00\xffA", 3)
    assert last_call() == f"flagora_add_feature_overrides({hexaddr(ctx)}, [00ff41])"
    lib.flagora_add_feature_overrides(ctx, b"\x01", 1)
    overrides = lib.flagora_get_feature_overrides(ctx, length)
    assert byte_range(overrides, length[0]) == b"\x00\xffA\x01"
    lib.flagora_free_feature_overrides(overrides, length[0])
    lib.flagora_clear_feature_override(ctx, b"any")
    assert lib.flagora_get_feature_overrides(ctx, length) == ffi.NULL


def test_byte_ranges_cross_as_pointer_and_length(ctx):
    payload = bytes(range(256))
    lib.vntconn_reconfigure(ctx, payload, len(payload))
    assert last_call() == f"vntconn_reconfigure({hexaddr(ctx)}, [{payload.hex()}])"
    # A length shorter than the object is what the core sees.
    lib.flagora_add_account(ctx, b"account-42", 7)
    assert last_call() == f"flagora_add_account({hexaddr(ctx)}, [{b'account'.hex()}])"
    account = ffi.new("AccountInformation *", {"user_id": 1, "paired_user_id": 2**64 - 1, "team_id": 3})
    lib.analytics_client_log_event(ctx, b"opened", b"\x10\x20", 2, account, ffi.NULL)
    assert last_call() == (f'analytics_client_log_event({hexaddr(ctx)}, "opened", [1020], '
                           f'{{user_id=1, paired_user_id={2**64 - 1}, team_id=3}}, NULL)')


def test_metrics_handles_count_what_they_receive(ctx):
    reporter = lib.metrics_reporter_create_root(ctx)
    counter = lib.metrics_reporter_create_counter(reporter, b"sync", b"files", 0, ffi.NULL, ffi.NULL)
    for call in (lib.metrics_counter_increment, lib.metrics_counter_increment,
                 lib.metrics_counter_decrement, lib.metrics_counter_record):
        call(counter)
    lib.metrics_counter_increment_by(counter, 10)
    assert (HOOKS.vantile_core_test_metric_calls(address(counter)),
            HOOKS.vantile_core_test_metric_value(address(counter))) == (5, 11.0)
    metric_set = lib.metrics_reporter_create_set(reporter, b"sync", b"users", 0, ffi.NULL, ffi.NULL)
    for value in (b"a", b"b", b"a"):
        lib.metrics_set_observe(metric_set, ffi.new("uint8_t[]", value + b"\0"))
    assert HOOKS.vantile_core_test_metric_value(address(metric_set)) == 2.0
    strings = texts(b"sync", b"upload", b"kind", b"full")
    samples = ffi.new("double[]", [1.5, 0.25])
    tag_names, tag_values = ffi.new("char *[]", [strings[2]]), ffi.new("char *[]", [strings[3]])
    spans = ffi.new("Span[]", [{"ns": strings[0], "name": strings[1], "num_tags": 1,
                                "tag_names": tag_names, "tag_values": tag_values,
                                "num_samples": 2, "sample_values": samples}])
    lib.metrics_reporter_submit_spans(reporter, spans, 1)
    assert last_call() == (f'metrics_reporter_submit_spans({hexaddr(reporter)}, [{{ns="sync", '
                           'name="upload", tags=["kind"="full"], samples=[1.5, 0.25]}], 1)')
    lib.metrics_set_destroy(metric_set)
    lib.metrics_counter_destroy(counter)
    lib.metrics_reporter_destroy(reporter)
