"""Store updates and the module-wide cache of the last fetched list. The
cache lives as long as the module, so each scenario runs in a fresh
interpreter."""

import json
import os
import subprocess
import sys
import textwrap

GET = "StoreContext.GetAppAndOptionalStorePackageUpdatesAsync"
SILENT = "StoreContext.TrySilentDownloadAndInstallStorePackageUpdatesAsync"
REQUEST = "StoreContext.RequestDownloadAndInstallStorePackageUpdatesAsync"
E_NOINTERFACE = -2147467262
E_ACCESSDENIED = -2147024891

PRELUDE = f"""
import json
import _quirr
from windows_standin import WindowsStandin

machine = WindowsStandin()
machine.reset()
steps = []
GET, SILENT = {GET!r}, {SILENT!r}

def step(call):
    try:
        value = call()
    except OSError as error:
        value = ["OSError", error.winerror]
    steps.append([value, machine.requests()])
    machine.clear_requests()
"""

EPILOGUE = """
print(json.dumps({"steps": steps, "outstanding": machine.outstanding_resources()}))
"""


def run_scenario(body):
    script = PRELUDE + textwrap.dedent(body) + EPILOGUE
    done = subprocess.run([sys.executable, "-c", script], env=os.environ, capture_output=True,
                          text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    result = json.loads(done.stdout.splitlines()[-1])
    assert result["outstanding"] == []
    return result["steps"]


def test_silent_update_before_any_fetch_fetches_first():
    assert run_scenario("""
        machine.set_store_updates(["u1", "u2"])
        step(_quirr.ms_store_silent_update)
    """) == [[None, [GET, SILENT + " [u1, u2]"]]]


def test_no_refetch_after_a_fetch_that_found_nothing():
    assert run_scenario("""
        step(_quirr.ms_store_silent_update)
        machine.set_store_updates(["u1"])
        step(_quirr.ms_store_silent_update)
        step(lambda: _quirr.ms_store_nonsilent_update(1))
        step(_quirr.get_and_cache_ms_store_updates)
        step(_quirr.ms_store_silent_update)
    """) == [
        [None, [GET]],           # nothing to install
        [None, []],              # the empty list is a filled cache
        [None, []],
        [1, [GET]],              # only an explicit fetch refreshes it
        [None, [SILENT + " [u1]"]],
    ]


def test_get_and_cache_returns_the_count_and_fills_the_cache():
    assert run_scenario("""
        step(_quirr.get_and_cache_ms_store_updates)
        machine.set_store_updates(["a", "b"])
        step(_quirr.get_and_cache_ms_store_updates)
        step(_quirr.ms_store_silent_update)
    """) == [[0, [GET]], [2, [GET]], [None, [SILENT + " [a, b]"]]]


def test_failed_fetch_keeps_the_previous_list():
    assert run_scenario("""
        machine.set_store_updates(["a"])
        step(_quirr.get_and_cache_ms_store_updates)
        machine.set_store_updates(["b", "c"])
        machine.fail_operation(GET, 0x80070005, times=1)
        step(_quirr.get_and_cache_ms_store_updates)
        step(_quirr.ms_store_silent_update)
        machine.fail(GET, 0x80070005, times=1)
        step(_quirr.get_and_cache_ms_store_updates)
        step(_quirr.ms_store_silent_update)
    """) == [
        [1, [GET]],
        [["OSError", E_ACCESSDENIED], [GET]],
        [None, [SILENT + " [a]"]],
        [["OSError", E_ACCESSDENIED], [GET]],
        [None, [SILENT + " [a]"]],
    ]


def test_failed_fetch_of_an_update_request_starts_nothing():
    assert run_scenario("""
        machine.set_store_updates(["a"])
        machine.fail_operation(GET, 0x80070005, times=1)
        step(_quirr.ms_store_silent_update)
        step(_quirr.ms_store_silent_update)
    """) == [
        [["OSError", E_ACCESSDENIED], [GET]],
        [None, [GET, SILENT + " [a]"]],   # the cache stayed empty, so this fetches again
    ]


def test_nonsilent_update_gives_the_prompt_its_window():
    assert run_scenario("""
        machine.set_store_updates(["u1"])
        step(lambda: _quirr.ms_store_nonsilent_update(0x1234))
        step(lambda: _quirr.ms_store_nonsilent_update(2**64 - 1))
        machine.fail("IInitializeWithWindow.Initialize", 0x80004005)
        step(lambda: _quirr.ms_store_nonsilent_update(7))
    """) == [
        [None, [GET, "IInitializeWithWindow.Initialize window=0x1234", REQUEST + " [u1]"]],
        [None, ["IInitializeWithWindow.Initialize window=0xFFFFFFFFFFFFFFFF", REQUEST + " [u1]"]],
        [None, ["IInitializeWithWindow.Initialize window=0x7", REQUEST + " [u1]"]],
    ]


def test_nonsilent_update_without_the_window_interface():
    assert run_scenario("""
        machine.set_store_updates(["u1"])
        machine.fail("StoreContext.QueryInterface", 0x80004002)
        step(lambda: _quirr.ms_store_nonsilent_update(1))
    """) == [[["OSError", E_NOINTERFACE], [GET]]]


def test_update_requests_report_only_a_refused_start():
    assert run_scenario("""
        machine.set_store_updates(["u1"])
        step(_quirr.get_and_cache_ms_store_updates)
        machine.fail_operation(SILENT, 0x80070005)
        step(_quirr.ms_store_silent_update)
        machine.fail(SILENT, 0x80070005)
        step(_quirr.ms_store_silent_update)
        machine.fail("StoreContext.GetDefault", 0x80070005)
        step(_quirr.ms_store_silent_update)
    """) == [
        [1, [GET]],
        [None, [SILENT + " [u1]"]],
        [["OSError", E_ACCESSDENIED], [SILENT + " [u1]"]],
        [["OSError", E_ACCESSDENIED], []],
    ]


def test_can_silently_download_touches_no_cache():
    assert run_scenario("""
        step(_quirr.can_silently_download_store_package_updates)
        machine.set_can_silently_download(False)
        step(_quirr.can_silently_download_store_package_updates)
        machine.fail("StoreContext.CanSilentlyDownloadStorePackageUpdates", 0x80070005)
        step(_quirr.can_silently_download_store_package_updates)
    """) == [[True, []], [False, []], [["OSError", E_ACCESSDENIED], []]]


def test_concurrent_callers_are_served_one_after_another():
    assert run_scenario("""
        import threading
        machine.set_store_updates(["u1", "u2", "u3"])
        machine.complete_on_worker(delay_ms=20)
        counts = []
        threads = [threading.Thread(target=lambda: counts.append(_quirr.get_and_cache_ms_store_updates()))
                   for _ in range(4)]
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        steps.append([counts, machine.requests()])
    """) == [[[3, 3, 3, 3], [GET] * 4]]
