"""register_sync_root, unregister_sync_root and get_current_sync_roots: the
record handed to the platform, the values written into the entry, and what
stays when a step fails."""

import sys
import threading
import time

import pytest

import placemark
from conftest import AUMID, COPY_HOOK, RECYCLE_BIN_URI, entry, win32
from windows_standin import DEFAULT_USER, REG_DWORD, REG_EXPAND_SZ, REG_SZ

SYNC_ROOT_ID = "Vantile!" + DEFAULT_USER + "!a1"
REGISTER = "StorageProviderSyncRootManager.Register"


def register(folder, sync_root_id=SYNC_ROOT_ID, **policy):
    placemark.register_sync_root(str(folder), "Vantile", sync_root_id, "C:\\icon.ico,0", **policy)


@pytest.mark.parametrize("policy, platform_policy", [
    ({}, 2),
    ({"hydration_policy": placemark.HydrationPolicy.FULL}, 2),
    ({"hydration_policy": placemark.HydrationPolicy.PROGRESSIVE}, 1),
], ids=["default", "FULL", "PROGRESSIVE"])
def test_record_is_set_in_its_order(machine, tmp_path, policy, platform_policy):
    register(tmp_path, **policy)
    assert machine.requests(REGISTER) == [
        f"{REGISTER} {{Id={SYNC_ROOT_ID}, DisplayNameResource=Vantile, IconResource=C:\\icon.ico,0, "
        f"Version=1.0, InSyncPolicy=0, HydrationPolicy={platform_policy}, HydrationPolicyModifier=8, "
        f"PopulationPolicy=2, HardlinkPolicy=1, AllowPinning=false, RecycleBinUri={RECYCLE_BIN_URI}, "
        f"Path={tmp_path}}}"]
    assert machine.sync_roots() == [{
        "id": SYNC_ROOT_ID, "path": str(tmp_path), "display_name": "Vantile",
        "icon": "C:\\icon.ico,0", "version": "1.0", "in_sync_policy": 0,
        "hydration_policy": platform_policy, "hydration_policy_modifier": 8,
        "population_policy": 2, "hardlink_policy": 1, "allow_pinning": False,
        "recycle_bin_uri": RECYCLE_BIN_URI}]


def test_recycle_bin_page_comes_from_the_build_setting(machine, tmp_path):
    register(tmp_path)
    assert machine.sync_roots()[0]["recycle_bin_uri"] == RECYCLE_BIN_URI
    assert RECYCLE_BIN_URI.endswith("/deleted_files") and RECYCLE_BIN_URI.startswith("https://")


@pytest.mark.parametrize("platform_flags", [0, 0x22, 0x100, 0x80000000, 0xFFFFFFFF])
def test_flags_get_bit_0x100_whatever_the_platform_wrote(machine, tmp_path, platform_flags):
    machine.set_sync_root_flags(platform_flags)
    register(tmp_path)
    assert machine.value(entry(SYNC_ROOT_ID), "Flags") == (
        REG_DWORD, (platform_flags | 0x100).to_bytes(4, "little"))


@pytest.mark.parametrize("sync_root_id, existing, expected", [
    ("Vantile!u1!a1", None, AUMID),
    ("xTest", None, AUMID),
    ("test!u1", None, AUMID),       # "Test" is case-sensitive
    ("Testing!x", None, None),
    ("Test", None, None),
    ("Vantile!u1!a1", "Other.App_1!App", "Other.App_1!App"),
    ("Testing!x", "Other.App_1!App", "Other.App_1!App"),
    ("Vantile!u1!a1", "x" * 511, "x" * 511),  # fills the 1024-byte buffer exactly
])
def test_aumid_is_written_only_when_absent_and_not_a_test_id(machine, tmp_path, sync_root_id,
                                                             existing, expected):
    if existing is not None:
        machine.set_value(entry(sync_root_id), "AUMID", existing)
    register(tmp_path, sync_root_id)
    if expected is None:
        assert "AUMID" not in machine.value_names(entry(sync_root_id))
    else:
        assert machine.text_value(entry(sync_root_id), "AUMID") == expected + "\0"


def test_values_have_their_windows_sizes(machine, tmp_path):
    register(tmp_path)
    assert machine.value(entry(SYNC_ROOT_ID), "AUMID") == (REG_SZ, (AUMID + "\0").encode("utf-16-le"))
    assert len(machine.value(entry(SYNC_ROOT_ID), "AUMID")[1]) == 82
    assert machine.value(entry(SYNC_ROOT_ID), "CopyHook") == (REG_SZ, (COPY_HOOK + "\0").encode("utf-16-le"))
    assert len(machine.value(entry(SYNC_ROOT_ID), "CopyHook")[1]) == 78
    assert machine.requests("RegSetValueExW") == [
        f"RegSetValueExW HKLM\\{entry(SYNC_ROOT_ID)} Flags type=4 size=4",
        f"RegSetValueExW HKLM\\{entry(SYNC_ROOT_ID)} AUMID type=1 size=82",
        f"RegSetValueExW HKLM\\{entry(SYNC_ROOT_ID)} CopyHook type=1 size=78",
    ]


@pytest.mark.parametrize("completion", ["before_return", "on_worker", "on_worker_delayed"])
def test_folder_wait_works_however_the_operation_completes(machine, tmp_path, completion):
    if completion == "before_return":
        machine.complete_before_return()
    else:
        machine.complete_on_worker(50 if completion == "on_worker_delayed" else 0)
    register(tmp_path)
    assert [root["path"] for root in machine.sync_roots()] == [str(tmp_path)]


def _ran_while_called(call):
    """Whether another Python thread ran while call() was running. The
    switch interval is raised so that only a call that releases the
    interpreter lock lets the other thread in."""
    in_call = [False]
    seen = []
    go = threading.Event()

    def observe():
        go.wait()
        seen.append(in_call[0])

    thread = threading.Thread(target=observe)
    thread.start()
    interval = sys.getswitchinterval()
    sys.setswitchinterval(30)
    try:
        go.set()
        in_call[0] = True
        call()
        in_call[0] = False
    finally:
        sys.setswitchinterval(interval)
        thread.join()
    return seen == [True]


# Every function that waits for the folder; each but the registration asks
# about a sync root registered beforehand.
@pytest.mark.parametrize("call, registered_before, result", [
    (register, False, None),
    (lambda folder: placemark.is_cf_sync_root_type_winrt(str(folder)), True, True),
    (lambda folder: placemark.get_sync_root_hydration_policy(str(folder)), True, (2, 8)),
], ids=["register_sync_root", "is_cf_sync_root_type_winrt", "get_sync_root_hydration_policy"])
def test_folder_wait_keeps_the_interpreter_lock(machine, tmp_path, call, registered_before, result):
    # The observer itself: a call that blocks with the lock released lets
    # the other thread run.
    assert _ran_while_called(lambda: time.sleep(0.05))
    if registered_before:
        machine.add_sync_root(SYNC_ROOT_ID, tmp_path)
    machine.complete_on_worker(100)
    results = []
    assert not _ran_while_called(lambda: results.append(call(tmp_path)))
    assert results == [result]
    assert len(machine.sync_roots()) == 1


@pytest.mark.parametrize("make_path, code", [
    (lambda tmp: tmp / "missing", 2),
    (lambda tmp: tmp / "missing" / "deeper", 3),
    (lambda tmp: (tmp / "file.txt").write_text("x") and tmp / "file.txt", 267),
    (lambda tmp: "relative/folder", 87),
    (lambda tmp: "", 87),
], ids=["missing folder", "missing parent", "a file", "relative path", "empty path"])
def test_unusable_root_path_fails_before_anything_is_registered(machine, tmp_path, make_path, code):
    with pytest.raises(OSError) as raised:
        register(make_path(tmp_path))
    assert raised.value.winerror == win32(code)
    assert machine.requests(REGISTER) == []
    assert machine.sync_roots() == []
    assert machine.subkeys(entry("")) == []


def test_failed_folder_operation_registers_nothing(machine, tmp_path):
    machine.fail_operation("StorageFolder.GetFolderFromPathAsync", 0x80070005)
    with pytest.raises(OSError) as raised:
        register(tmp_path)
    assert raised.value.winerror == win32(5)
    assert machine.sync_roots() == []


def test_failed_platform_registration_writes_no_values(machine, tmp_path):
    machine.fail(REGISTER, 0x80070005)
    with pytest.raises(OSError):
        register(tmp_path)
    assert machine.sync_roots() == []
    assert machine.requests("RegSetValueExW") == []


# point, the calls to it that go through first, the code of the one that
# fails; the entry's values afterwards.
@pytest.mark.parametrize("point, after, code, values_after", [
    ("RegOpenKeyExW", 0, 5, ["Flags"]),
    ("RegGetValueW@Flags", 0, 5, ["Flags"]),
    ("RegSetValueExW@Flags", 0, 5, ["Flags"]),
    ("RegGetValueW@AUMID", 0, 5, ["Flags"]),
    ("RegSetValueExW@AUMID", 0, 5, ["Flags"]),
    ("RegCloseKey", 0, 6, ["Flags", "AUMID"]),
    ("RegOpenKeyExW", 1, 5, ["Flags", "AUMID"]),  # the entry opened again for CopyHook
    ("RegSetValueExW@CopyHook", 0, 5, ["Flags", "AUMID"]),
    ("RegCloseKey", 1, 6, ["Flags", "AUMID", "CopyHook"]),
])
def test_failure_after_the_platform_registration_leaves_it_in_place(machine, tmp_path, point, after,
                                                                    code, values_after):
    machine.fail(point, code, times=1, after=after)
    with pytest.raises(OSError) as raised:
        register(tmp_path)
    assert raised.value.winerror == win32(code)
    assert [root["id"] for root in machine.sync_roots()] == [SYNC_ROOT_ID]
    assert machine.value_names(entry(SYNC_ROOT_ID)) == values_after


def test_an_expandable_aumid_counts_as_present(machine, tmp_path, monkeypatch):
    monkeypatch.delenv("PLACEMARK_TEST_UNSET", raising=False)
    stored = ("%PLACEMARK_TEST_UNSET%!App\0".encode("utf-16-le"), REG_EXPAND_SZ)
    machine.set_value(entry(SYNC_ROOT_ID), "AUMID", stored[0], value_type=stored[1])
    register(tmp_path)
    assert machine.value(entry(SYNC_ROOT_ID), "AUMID") == (REG_EXPAND_SZ, stored[0])
    assert machine.text_value(entry(SYNC_ROOT_ID), "CopyHook") == COPY_HOOK + "\0"


@pytest.mark.parametrize("existing, code", [
    ("x" * 512, 234),                # with its terminator 1026 bytes: more than the buffer
    ((b"x\0" * 512, REG_SZ), 234),   # no terminator: the one added does not fit
    ((7, REG_DWORD), 1630),          # a read restricted to REG_SZ
], ids=["too long", "too long without terminator", "wrong type"])
def test_unreadable_aumid_fails_and_is_left_as_it_is(machine, tmp_path, existing, code):
    value, value_type = existing if isinstance(existing, tuple) else (existing, None)
    machine.set_value(entry(SYNC_ROOT_ID), "AUMID", value, value_type=value_type)
    before = machine.value(entry(SYNC_ROOT_ID), "AUMID")
    with pytest.raises(OSError) as raised:
        register(tmp_path)
    assert raised.value.winerror == win32(code)
    assert machine.value(entry(SYNC_ROOT_ID), "AUMID") == before
    assert machine.dword_value(entry(SYNC_ROOT_ID), "Flags") & 0x100
    assert "CopyHook" not in machine.value_names(entry(SYNC_ROOT_ID))


def test_registering_again_keeps_one_registration(machine, tmp_path):
    register(tmp_path)
    register(tmp_path, hydration_policy=placemark.HydrationPolicy.PROGRESSIVE)
    assert [(r["id"], r["hydration_policy"]) for r in machine.sync_roots()] == [(SYNC_ROOT_ID, 1)]


class TestUnregister:
    def test_removes_the_registration_and_its_entry(self, machine, tmp_path):
        register(tmp_path)
        placemark.unregister_sync_root(SYNC_ROOT_ID)
        assert machine.sync_roots() == []
        assert machine.subkeys(entry("")) == []
        assert machine.requests("StorageProviderSyncRootManager.Unregister") == [
            "StorageProviderSyncRootManager.Unregister " + SYNC_ROOT_ID]

    def test_unknown_id_raises(self, machine):
        with pytest.raises(OSError) as raised:
            placemark.unregister_sync_root("Vantile!nobody!a1")
        assert raised.value.winerror == win32(1168)


class TestCurrentSyncRoots:
    def test_none(self, machine):
        assert placemark.get_current_sync_roots() == []

    def test_in_the_platforms_order(self, machine, tmp_path):
        first, second = tmp_path / "b", tmp_path / "a"
        first.mkdir()
        second.mkdir()
        placemark.register_sync_root(str(first), "First", "Vantile!u!b", "icon")
        placemark.register_sync_root(str(second), "Second", "Vantile!u!a", "icon")
        assert placemark.get_current_sync_roots() == [
            ("Vantile!u!b", str(first), "First"),
            ("Vantile!u!a", str(second), "Second"),
        ]

    @pytest.mark.parametrize("point", [
        "StorageProviderSyncRootManager.GetCurrentSyncRoots",
        "StorageProviderSyncRootInfo.Id",
        "StorageProviderSyncRootInfo.Path",
        "IStorageItem.Path",
        "StorageProviderSyncRootInfo.DisplayNameResource",
    ])
    def test_any_failing_read_raises(self, machine, tmp_path, point):
        machine.add_sync_root("Vantile!u!a", tmp_path)
        machine.fail(point, 0x80004005)
        with pytest.raises(OSError) as raised:
            placemark.get_current_sync_roots()
        assert raised.value.winerror == -2147467259
