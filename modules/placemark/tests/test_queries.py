"""The Cloud Files queries: platform version, whether a path lies under a
sync root (two ways), the hydration policy read back, the placeholder check
and the connection probe."""

import pytest

import placemark
from conftest import hresult, win32

REPARSE_POINT = 0x400
CLOUD_TAGS = [0x9000001A | (variant << 12) for variant in range(16)]

GET_INFO = "StorageProviderSyncRootManager.GetSyncRootInformationForFolder"


@pytest.fixture
def sync_root(machine, tmp_path):
    """A registered sync root with a folder and a file inside, and a folder
    beside it that is not under any sync root."""
    root = tmp_path / "root"
    (root / "inner").mkdir(parents=True)
    (root / "file.txt").write_text("x")
    (tmp_path / "outside").mkdir()
    machine.add_sync_root("Vantile!u1!a1", root, hydration_policy=1, hydration_policy_modifier=8)
    return root


@pytest.mark.parametrize("numbers", [(0, 0, 0), (22621, 2428, 1), (0xFFFFFFFF, 0x80000000, 7)])
def test_platform_version_as_three_unsigned_numbers(machine, numbers):
    machine.set_cloud_files_platform(*numbers)
    assert placemark.get_cloud_files_platform_version() == numbers


def answer_after_failure(machine, call, path, point, code, operation=False):
    """What call(path) gives when the named call fails with code: its
    result, or OSError when it raised one with that code."""
    if operation:
        machine.fail_operation(point, code)
    else:
        machine.fail(point, code)
    try:
        return call(str(path))
    except OSError as error:
        assert error.winerror == hresult(code)
        return OSError


def test_platform_version_failure_raises(machine):
    machine.fail("CfGetPlatformInfo", 0x80070032)
    with pytest.raises(OSError) as raised:
        placemark.get_cloud_files_platform_version()
    assert raised.value.winerror == win32(50)


class TestSyncRootType:
    @pytest.mark.parametrize("relative, expected", [
        ("root", True),
        ("root/", True),
        ("root/inner", True),
        ("root/file.txt", True),
        ("outside", False),           # 390: not under a sync root
        ("root/missing.txt", False),  # 2
        ("missing/deeper", False),    # 3
    ])
    def test_by_path(self, sync_root, relative, expected):
        path = str(sync_root.parent / relative) + ("/" if relative.endswith("/") else "")
        assert placemark.is_cf_sync_root_type(path) is expected

    @pytest.mark.parametrize("code, answer", [
        (0x80070186, False), (0x80070002, False), (0x80070003, False),
        (0x800A0186, False),  # only the low 16 bits count
        (0x80070005, OSError), (0x80070490, OSError), (0x8007007A, OSError), (0x80070057, OSError),
    ])
    def test_failure_codes(self, machine, sync_root, code, answer):
        assert answer_after_failure(machine, placemark.is_cf_sync_root_type, sync_root,
                                    "CfGetSyncRootInfoByPath", code) is answer


class TestSyncRootTypeWinrt:
    @pytest.mark.parametrize("relative, expected", [
        ("root", True),
        ("root/inner", True),
        ("outside", False),         # 1168: no registration for the folder
        ("root/missing", False),    # 2
        ("missing/deeper", False),  # 3
    ])
    def test_by_path(self, sync_root, relative, expected):
        assert placemark.is_cf_sync_root_type_winrt(str(sync_root.parent / relative)) is expected

    def test_a_file_is_no_folder_and_raises(self, sync_root):
        with pytest.raises(OSError) as raised:
            placemark.is_cf_sync_root_type_winrt(str(sync_root / "file.txt"))
        assert raised.value.winerror == win32(267)

    def test_relative_path_raises(self, machine):
        with pytest.raises(OSError) as raised:
            placemark.is_cf_sync_root_type_winrt("relative/folder")
        assert raised.value.winerror == win32(87)

    @pytest.mark.parametrize("code, answer", [
        (0x80070002, False), (0x80070003, False), (0x80070490, False),
        (0x80070186, OSError),  # not under a sync root: False only for the cldapi form
        (0x80070005, OSError),
    ])
    def test_failure_codes_of_the_registration_query(self, machine, sync_root, code, answer):
        assert answer_after_failure(machine, placemark.is_cf_sync_root_type_winrt, sync_root,
                                    GET_INFO, code) is answer

    @pytest.mark.parametrize("code, answer", [(0x80070003, False), (0x80070005, OSError)])
    def test_failure_codes_of_the_folder_operation(self, machine, sync_root, code, answer):
        assert answer_after_failure(machine, placemark.is_cf_sync_root_type_winrt, sync_root,
                                    "StorageFolder.GetFolderFromPathAsync", code, operation=True) is answer




class TestHydrationPolicy:
    @pytest.mark.parametrize("policy, expected", [
        (None, (2, 8)),
        (placemark.HydrationPolicy.FULL, (2, 8)),
        (placemark.HydrationPolicy.PROGRESSIVE, (1, 8)),
    ], ids=["default", "FULL", "PROGRESSIVE"])
    def test_reads_back_what_registration_set(self, machine, tmp_path, policy, expected):
        extra = {} if policy is None else {"hydration_policy": policy}
        placemark.register_sync_root(str(tmp_path), "Vantile", "Vantile!u1!a1", "icon", **extra)
        assert placemark.get_sync_root_hydration_policy(str(tmp_path)) == expected

    def test_the_platforms_numbers_as_they_are(self, machine, tmp_path):
        machine.add_sync_root("Vantile!u1!a1", tmp_path, hydration_policy=3, hydration_policy_modifier=5)
        assert placemark.get_sync_root_hydration_policy(str(tmp_path)) == (3, 5)

    def test_modifier_is_read_first(self, machine, tmp_path):
        machine.add_sync_root("Vantile!u1!a1", tmp_path)
        machine.fail("StorageProviderSyncRootInfo.HydrationPolicy", 0x80070001)
        machine.fail("StorageProviderSyncRootInfo.HydrationPolicyModifier", 0x80070002)
        with pytest.raises(OSError) as raised:
            placemark.get_sync_root_hydration_policy(str(tmp_path))
        assert raised.value.winerror == win32(2)

    @pytest.mark.parametrize("relative, code", [("outside", 1168), ("missing", 2)])
    def test_a_folder_without_registration_raises(self, sync_root, relative, code):
        with pytest.raises(OSError) as raised:
            placemark.get_sync_root_hydration_policy(str(sync_root.parent / relative))
        assert raised.value.winerror == win32(code)


class TestReparseTag:
    @pytest.fixture
    def placeholder(self, machine, tmp_path):
        path = tmp_path / "placeholder.txt"
        path.write_text("x")
        return path

    @pytest.mark.parametrize("tag", CLOUD_TAGS, ids=[hex(tag) for tag in CLOUD_TAGS])
    def test_every_cloud_tag_with_the_reparse_attribute(self, machine, placeholder, tag):
        machine.declare_placeholder(placeholder, REPARSE_POINT | 0x20, tag)
        assert placemark.check_cloud_files_reparse_tag(str(placeholder)) is True

    @pytest.mark.parametrize("attributes, tag", [
        (REPARSE_POINT, 0xA000000C),     # a symbolic link
        (REPARSE_POINT, 0xA0000003),     # a mount point
        (REPARSE_POINT, 0x9000001B),
        (REPARSE_POINT, 0x9001001A),
        (0x20, 0x9000001A),              # the tag without the reparse attribute
        (0x20, 0),                       # a plain file
    ])
    def test_anything_else_is_not(self, machine, placeholder, attributes, tag):
        machine.declare_placeholder(placeholder, attributes, tag)
        assert placemark.check_cloud_files_reparse_tag(str(placeholder)) is False

    def test_plain_file_and_folder(self, machine, placeholder):
        assert placemark.check_cloud_files_reparse_tag(str(placeholder)) is False
        assert placemark.check_cloud_files_reparse_tag(str(placeholder.parent)) is False

    def test_the_prefix_is_not_doubled(self, machine, placeholder):
        machine.declare_placeholder(placeholder, REPARSE_POINT, 0x9000701A)
        assert placemark.check_cloud_files_reparse_tag("\\\\?\\" + str(placeholder)) is True

    def test_a_relative_path_is_false(self, machine, placeholder, monkeypatch):
        machine.declare_placeholder(placeholder, REPARSE_POINT, 0x9000001A)
        monkeypatch.chdir(placeholder.parent)
        assert placemark.check_cloud_files_reparse_tag(placeholder.name) is False

    @pytest.mark.parametrize("path", ["", "\\\\?", "/no/such/file"])
    def test_nothing_found_is_false(self, machine, path):
        assert placemark.check_cloud_files_reparse_tag(path) is False

    @pytest.mark.parametrize("code", [5, 14, 0x80070005])
    def test_a_failing_search_is_false_and_never_raises(self, machine, placeholder, code):
        machine.declare_placeholder(placeholder, REPARSE_POINT, 0x9000001A)
        machine.fail("FindFirstFileW", code)
        assert placemark.check_cloud_files_reparse_tag(str(placeholder)) is False


class TestPokeConnect:
    def test_registered_root_connects_and_leaves_no_connection(self, machine, sync_root):
        assert placemark.poke_connect_sync_root(str(sync_root)) is True
        assert machine.requests("Cf") == [
            f"CfConnectSyncRoot {sync_root} callbacks=0 context=none flags=0x0",
            f"CfDisconnectSyncRoot {sync_root}",
        ]
        assert machine.outstanding_resources() == []

    @pytest.mark.parametrize("relative, code", [
        ("outside", 390),
        ("root/inner", 390),   # a folder inside a sync root is no sync root
        ("missing", 2),
    ])
    def test_anything_but_a_registered_root_raises(self, machine, sync_root, relative, code):
        with pytest.raises(OSError) as raised:
            placemark.poke_connect_sync_root(str(sync_root.parent / relative))
        assert raised.value.winerror == win32(code)
        assert machine.requests("CfDisconnectSyncRoot") == []

    def test_a_failing_connect_raises(self, machine, sync_root):
        machine.fail("CfConnectSyncRoot", 0x80070005)
        with pytest.raises(OSError) as raised:
            placemark.poke_connect_sync_root(str(sync_root))
        assert raised.value.winerror == win32(5)

    def test_the_disconnect_result_is_not_examined(self, machine, sync_root):
        machine.fail("CfDisconnectSyncRoot", 0x80070005)
        assert placemark.poke_connect_sync_root(str(sync_root)) is True
        # The platform kept the connection; nothing the module could do.
        assert machine.outstanding_resources() == [f"connection: {sync_root}"]
        machine.reset()
