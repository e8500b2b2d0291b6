"""The walks over the SyncRootManager entries: the cleanup of one account's
registrations, the ownership check and the registry listing."""

import pytest

import placemark
from conftest import add_entry, entry, remaining_entries, win32
from windows_standin import DEFAULT_USER, REG_DWORD, REG_EXPAND_SZ, REG_SZ, SYNC_ROOT_MANAGER

UNREGISTER = "StorageProviderSyncRootManager.Unregister"
ROOT = "C:\\Users\\u\\Vantile"

# User parts with folders of their own, for entries with many values.
OTHER_FOLDERS = [(f"v{n:03}", f"C:\\Users\\v{n:03}\\Vantile") for n in range(100)]
# An id as long as a registry key name can be: a SID and a long account id.
LONG_ID = "Vantile!" + DEFAULT_USER + "!" + "a" * (255 - len("Vantile!" + DEFAULT_USER + "!"))

# Two users of one machine whose SIDs begin alike.
SID_1104 = "S-1-5-21-1004336348-1177238915-682003330-1104"
SID_11045 = "S-1-5-21-1004336348-1177238915-682003330-11045"

WALKS = [
    lambda: placemark.unregister_all_cloud_files_roots("u1", "a1"),
    lambda: placemark.has_multiple_sync_root_owners(ROOT, "u1"),
    lambda: placemark.get_sync_roots_from_registry(),
]
WALK_IDS = ["cleanup", "ownership", "listing"]


@pytest.mark.parametrize("walk", WALKS, ids=WALK_IDS)
def test_missing_sync_root_manager_key_raises(machine, walk):
    machine.delete_key(SYNC_ROOT_MANAGER)
    with pytest.raises(OSError) as raised:
        walk()
    assert raised.value.winerror == win32(2)


class TestCleanup:
    # In the registry's (case-blind) order. u11 stands for a user whose SID
    # begins with u1's, as those of RID 11045 and RID 1104 do.
    ENTRIES = ["Other!u1!a1", "Vantile!u1!a1", "Vantile!u1!a10", "Vantile!u1!a2", "Vantile!u1!business",
               "Vantile!u1!mounted_a1", "Vantile!u1!personal", "Vantile!u11!a1", "Vantile!u2!a1",
               "Vantile!xu1!a1x"]

    # The texts match as whole tokens only: no ASCII letter or digit right
    # before or after them.
    @pytest.mark.parametrize("usersid, account_id, include_mounted, removed", [
        ("u1", "a1", False, ["Vantile!u1!a1", "Vantile!u1!mounted_a1"]),
        # Mounted roots count as suffixed when included, and so are kept.
        ("u1", "a1", True, ["Vantile!u1!a1"]),
        ("u1", "", False, ["Vantile!u1!a1", "Vantile!u1!a10", "Vantile!u1!a2", "Vantile!u1!mounted_a1"]),
        ("u1", "", True, ["Vantile!u1!a1", "Vantile!u1!a10", "Vantile!u1!a2"]),
        ("u11", "", False, ["Vantile!u11!a1"]),
        ("u2", "a1", False, ["Vantile!u2!a1"]),
        ("xu1", "a1x", False, ["Vantile!xu1!a1x"]),
        ("u1!a1", "", False, ["Vantile!u1!a1"]),  # a text may span parts
        ("", "", True, ["Vantile!u1!a1", "Vantile!u1!a10", "Vantile!u1!a2", "Vantile!u11!a1",
                        "Vantile!u2!a1", "Vantile!xu1!a1x"]),
        ("U1", "a1", False, []),  # case-sensitive
        ("u", "a", False, []),    # no token is only the start of one
        ("1", "1", False, []),    # nor only its end
        ("u3", "", False, []),
    ])
    def test_unregisters_the_plain_ids_holding_both_texts(self, machine, usersid, account_id,
                                                          include_mounted, removed):
        self.check_cleanup(machine, self.ENTRIES, (usersid, account_id, include_mounted), removed)

    # In the registry's order. An account's mounted roots hold its id as a
    # token after "mounted_".
    ACCOUNT_ROOTS = ["Vantile!u1!a1", "Vantile!u1!a10", "Vantile!u1!mounted_a1", "Vantile!u1!mounted_a10",
                     "Vantile!u1!personal", "Vantile!u11!a1", "Vantile!u2!a1", "Vantile!xu1!a1x"]
    SID_ROOTS = [f"Vantile!{SID_1104}!a1", f"Vantile!{SID_1104}!mounted_a1", f"Vantile!{SID_11045}!a1",
                 f"Vantile!{SID_11045}!mounted_a1"]

    # The flag keeps an account's mounted roots; without it they go with the
    # account.
    @pytest.mark.parametrize("usersid, account_id, include_mounted, removed", [
        ("u1", "a1", False, ["Vantile!u1!a1", "Vantile!u1!mounted_a1"]),
        ("u1", "a1", True, ["Vantile!u1!a1"]),
        ("u1", "", False, ["Vantile!u1!a1", "Vantile!u1!a10", "Vantile!u1!mounted_a1", "Vantile!u1!mounted_a10"]),
        ("u1", "", True, ["Vantile!u1!a1", "Vantile!u1!a10"]),
        ("u1", "1", False, []),
    ])
    def test_an_accounts_mounted_roots_go_with_it_unless_kept(self, machine, usersid, account_id,
                                                              include_mounted, removed):
        self.check_cleanup(machine, self.ACCOUNT_ROOTS, (usersid, account_id, include_mounted), removed)

    @pytest.mark.parametrize("usersid, account_id, include_mounted, removed", [
        (SID_1104, "", False, [f"Vantile!{SID_1104}!a1", f"Vantile!{SID_1104}!mounted_a1"]),
        (SID_1104, "a1", True, [f"Vantile!{SID_1104}!a1"]),
        (SID_11045, "a1", False, [f"Vantile!{SID_11045}!a1", f"Vantile!{SID_11045}!mounted_a1"]),
    ])
    def test_a_sid_never_matches_inside_a_longer_one(self, machine, usersid, account_id, include_mounted, removed):
        self.check_cleanup(machine, self.SID_ROOTS, (usersid, account_id, include_mounted), removed)

    @staticmethod
    def check_cleanup(machine, entries, arguments, removed):
        for sync_root_id in entries:
            add_entry(machine, sync_root_id)
        placemark.unregister_all_cloud_files_roots(*arguments)
        assert machine.requests(UNREGISTER) == [f"{UNREGISTER} {i}" for i in removed]
        assert remaining_entries(machine) == [i for i in entries if i not in removed]

    def test_consecutive_matching_ids_all_go_in_one_call(self, machine):
        ids = ["Vantile!u1!a1", "Vantile!u1!a1b", "Vantile!u1!a1c", "Vantile!u1!personal",
               "Vantile!u1!xa1", "Vantile!u1!ya1"]
        for sync_root_id in ids:
            add_entry(machine, sync_root_id)
        placemark.unregister_all_cloud_files_roots("u1", "")
        assert remaining_entries(machine) == ["Vantile!u1!personal"]

    def test_registrations_made_by_the_module_are_removed(self, machine, tmp_path):
        for account in ("a1", "a2"):
            folder = tmp_path / account
            folder.mkdir()
            placemark.register_sync_root(str(folder), "Vantile", f"Vantile!{DEFAULT_USER}!{account}", "icon")
        placemark.unregister_all_cloud_files_roots(DEFAULT_USER, "")
        assert machine.sync_roots() == []
        assert remaining_entries(machine) == []

    def test_a_failing_unregistration_ends_the_call_and_earlier_ones_stay_done(self, machine):
        for sync_root_id in ["Vantile!u1!a1", "Vantile!u1!a2", "Vantile!u1!a3"]:
            add_entry(machine, sync_root_id)
        machine.fail(f"{UNREGISTER}@Vantile!u1!a2", 0x80070005)
        with pytest.raises(OSError) as raised:
            placemark.unregister_all_cloud_files_roots("u1", "")
        assert raised.value.winerror == win32(5)
        assert machine.requests(UNREGISTER) == [f"{UNREGISTER} Vantile!u1!a1", f"{UNREGISTER} Vantile!u1!a2"]
        assert remaining_entries(machine) == ["Vantile!u1!a2", "Vantile!u1!a3"]

    def test_only_the_first_100_entries_are_visited(self, machine):
        ids = [f"Vantile!u1!a{n:03}" for n in range(120)]
        for sync_root_id in ids:
            add_entry(machine, sync_root_id)
        placemark.unregister_all_cloud_files_roots("u1", "")
        assert remaining_entries(machine) == ids[100:]

    def test_an_unreadable_index_is_skipped(self, machine):
        for sync_root_id in ["Vantile!u1!a1", "Vantile!u1!a2"]:
            add_entry(machine, sync_root_id)
        machine.fail("RegEnumKeyExW", 5, times=1)
        placemark.unregister_all_cloud_files_roots("u1", "")
        assert remaining_entries(machine) == ["Vantile!u1!a1"]


class TestOwnership:
    @pytest.mark.parametrize("entries, include_mounted, expected", [
        ({}, False, False),
        # The caller's own registrations and plain ids do not count.
        ({"Vantile!u1!personal": {"u1": ROOT}}, False, False),
        ({"Vantile!u2!a1": {"u2": ROOT}}, False, False),
        ({"Other!u2!personal": {"u2": ROOT}}, False, False),
        ({"Vantile!u2!personal": {"u2": ROOT}}, False, True),
        ({"Vantile!u2!business": {"anyone": ROOT}}, False, True),
        ({"Vantile!u2!personal": {"u2": ROOT.upper()}}, False, False),
        ({"Vantile!u2!personal": {"u2": ROOT + "\\"}}, False, False),
        ({"Vantile!u2!personal": {"u2": "C:\\elsewhere", "u3": ROOT}}, False, True),
        # Only the caller's own user part is passed over, not one that
        # begins with it or that it begins with.
        ({"Vantile!u10!personal": {"u10": ROOT}}, False, True),
        ({"Vantile!u!personal": {"u": ROOT}}, False, True),
        # At most 100 values of an entry are read.
        ({"Vantile!u2!personal": dict(OTHER_FOLDERS[:99] + [("u2", ROOT)])}, False, True),
        ({"Vantile!u2!personal": dict(OTHER_FOLDERS[:100] + [("u2", ROOT)])}, False, False),
        # Mounted roots are candidates only when included.
        ({"Vantile!u2!mounted_x": {"u2": ROOT}}, False, False),
        ({"Vantile!u2!mounted_x": {"u2": ROOT}}, True, True),
    ])
    def test_another_users_suffixed_entry_with_the_same_folder(self, machine, entries,
                                                               include_mounted, expected):
        for sync_root_id, values in entries.items():
            add_entry(machine, sync_root_id, values)
        assert placemark.has_multiple_sync_root_owners(ROOT, "u1", include_mounted) is expected

    @pytest.mark.parametrize("value, root, expected", [
        (ROOT, ROOT, True),
        ((ROOT.encode("utf-16-le"), REG_SZ), ROOT, True),  # no terminator: the data read is the text
        (((ROOT + "\0junk\0").encode("utf-16-le"), REG_SZ), ROOT, True),  # text ends at the first null
        ((ROOT + "\0").encode("utf-16-le"), ROOT, False),  # REG_BINARY is not read
        ((7, REG_DWORD), ROOT, False),
        ("x" * 511, "x" * 511, True),  # 1024 bytes with the terminator: fits the buffer
        ("x" * 512, "x" * 512, False),  # 1026 bytes: skipped
        ((("x" * 512).encode("utf-16-le"), REG_SZ), "x" * 512, True),  # exactly 1024 bytes
        # Limits count UTF-16 units: a character outside the BMP takes two.
        ("x" * 509 + "\U0001F600", "x" * 509 + "\U0001F600", True),
        ("x" * 510 + "\U0001F600", "x" * 510 + "\U0001F600", False),
    ], ids=["text", "no terminator", "nulls inside", "binary", "dword", "511 characters",
            "512 characters", "512 characters without terminator", "511 UTF-16 units",
            "512 UTF-16 units"])
    def test_value_data_is_read_as_stored(self, machine, value, root, expected):
        add_entry(machine, "Vantile!u2!personal", {"u2": value})
        assert placemark.has_multiple_sync_root_owners(root, "u1") is expected

    @pytest.mark.parametrize("name_length, expected", [(511, True), (512, False)])
    def test_value_names_fill_a_512_character_buffer(self, machine, name_length, expected):
        add_entry(machine, "Vantile!u2!personal", {"n" * name_length: ROOT})
        assert placemark.has_multiple_sync_root_owners(ROOT, "u1") is expected

    def test_stops_at_the_first_match(self, machine):
        add_entry(machine, "Vantile!u2!personal", {"u2": ROOT})
        add_entry(machine, "Vantile!u3!personal")  # no UserSyncRoots: would raise if visited
        assert placemark.has_multiple_sync_root_owners(ROOT, "u1") is True

    def test_an_entry_without_user_sync_roots_raises(self, machine):
        add_entry(machine, "Vantile!u2!personal")
        add_entry(machine, "Vantile!u3!personal", {"u3": ROOT})
        with pytest.raises(OSError) as raised:
            placemark.has_multiple_sync_root_owners(ROOT, "u1")
        assert raised.value.winerror == win32(2)

    @pytest.mark.parametrize("others_before, expected", [(99, True), (100, False)])
    def test_entries_past_the_100th_are_not_visited(self, machine, others_before, expected):
        for n in range(others_before):
            add_entry(machine, f"Vantile!u{n:03}!personal", {f"u{n:03}": "C:\\other"})
        add_entry(machine, "Vantile!u999!personal", {"u999": ROOT})
        assert placemark.has_multiple_sync_root_owners(ROOT, "u1") is expected


class TestRegistryListing:
    def test_rows_with_the_folder_or_the_status_of_the_read(self, machine):
        add_entry(machine, "Other!u9", {"u9": "D:\\other"})
        add_entry(machine, "Vantile", {"Vantile": "C:\\whole id"})
        add_entry(machine, LONG_ID, {DEFAULT_USER: ROOT})
        add_entry(machine, "Vantile!u1!a1", {"u1": ROOT})
        add_entry(machine, "Vantile!u2!a1", {"u3": ROOT})
        add_entry(machine, "Vantile!u4!a1", {"u4": "x" * 512})
        add_entry(machine, "Vantile!u5!a1", {"u5": "y" * 511})
        add_entry(machine, "Vantile!u6!a1", {"u6": (6, REG_DWORD)})
        add_entry(machine, "Vantile!u7!a1", {"u7": (("z" * 512).encode("utf-16-le"), REG_SZ)})
        assert placemark.get_sync_roots_from_registry() == [
            ("Other!u9", "D:\\other"),
            ("Vantile", "C:\\whole id"),
            (LONG_ID, ROOT),
            ("Vantile!u1!a1", ROOT),
            ("Vantile!u2!a1", "2"),
            ("Vantile!u4!a1", "234"),
            ("Vantile!u5!a1", "y" * 511),
            ("Vantile!u6!a1", "1630"),
            ("Vantile!u7!a1", "234"),   # its terminator would not fit
        ]

    def test_an_expandable_value_is_read_expanded(self, machine, monkeypatch):
        monkeypatch.setenv("PLACEMARK_TEST_PROFILE", "C:\\Users\\u1")
        monkeypatch.setenv("PLACEMARK_TEST_LONG", "y" * 500)
        monkeypatch.delenv("PLACEMARK_TEST_UNSET", raising=False)
        for user, text in [("u1", "%PLACEMARK_TEST_PROFILE%\\Vantile"), ("u2", "%PLACEMARK_TEST_UNSET%\\x"),
                           ("u3", "%PLACEMARK_TEST_LONG%" * 2)]:
            add_entry(machine, f"Vantile!{user}!a1", {user: ((text + "\0").encode("utf-16-le"), REG_EXPAND_SZ)})
        assert placemark.get_sync_roots_from_registry() == [
            ("Vantile!u1!a1", "C:\\Users\\u1\\Vantile"),
            ("Vantile!u2!a1", "%PLACEMARK_TEST_UNSET%\\x"),
            ("Vantile!u3!a1", "234"),  # 1000 characters once expanded
        ]

    def test_a_registration_lists_its_folder(self, machine, tmp_path):
        sync_root_id = f"Vantile!{DEFAULT_USER}!a1"
        placemark.register_sync_root(str(tmp_path), "Vantile", sync_root_id, "icon")
        assert placemark.get_sync_roots_from_registry() == [(sync_root_id, str(tmp_path))]

    def test_an_entry_without_user_sync_roots_raises(self, machine):
        add_entry(machine, "Vantile!u1!a1", {"u1": ROOT})
        add_entry(machine, "Vantile!u2!a1")
        with pytest.raises(OSError) as raised:
            placemark.get_sync_roots_from_registry()
        assert raised.value.winerror == win32(2)

    def test_at_most_100_rows(self, machine):
        ids = [f"Vantile!u{n:03}!a1" for n in range(105)]
        for sync_root_id in ids:
            add_entry(machine, sync_root_id, {sync_root_id.split("!")[1]: ROOT})
        assert [row[0] for row in placemark.get_sync_roots_from_registry()] == ids[:100]

    def test_a_failing_read_other_than_the_value_raises(self, machine):
        add_entry(machine, "Vantile!u1!a1", {"u1": ROOT})
        machine.fail("RegCloseKey", 6, times=1)
        with pytest.raises(OSError) as raised:
            placemark.get_sync_roots_from_registry()
        assert raised.value.winerror == win32(6)
