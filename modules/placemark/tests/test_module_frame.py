"""The module object: its contents and their order, signatures and
docstrings, argument conversion, and failures turned into interpreter
exceptions."""

import pytest

import placemark
from conftest import entry, win32

# In registration order: (name, signature line, docstring text).
FUNCTIONS = [
    ("register_sync_root",
     "register_sync_root(root_path: str, root_display_name: str, root_identifier: str, "
     "root_icon_resource_path: str, hydration_policy: placemark.HydrationPolicy = "
     "<HydrationPolicy.FULL: 0>) -> None",
     "Register the sync root"),
    ("unregister_sync_root", "unregister_sync_root(arg0: str) -> None",
     "Unregister the sync root"),
    ("get_current_sync_roots", "get_current_sync_roots() -> List[Tuple[str, str, str]]",
     "Get the list of currently registered sync roots"),
    ("get_cloud_files_platform_version",
     "get_cloud_files_platform_version() -> Tuple[int, int, int]",
     "Get the platform version of the cloud files api"),
    ("is_cf_sync_root_type", "is_cf_sync_root_type(arg0: str) -> bool",
     "Checks that the sync root type is Cloud Files. Raises exception otherwise."),
    ("is_cf_sync_root_type_winrt", "is_cf_sync_root_type_winrt(arg0: str) -> bool",
     "Checks that the sync root type is Cloud Files using the WinRT APIs. Raises exception otherwise."),
    ("get_sync_root_hydration_policy",
     "get_sync_root_hydration_policy(root_path: str) -> Tuple[int, int]",
     "Reads back the live OS-level hydration policy (policy, modifier) for the sync root at root_path."),
    ("unregister_all_cloud_files_roots",
     "unregister_all_cloud_files_roots(usersid: str, account_id: str, "
     "include_mounted_account_roots: bool = False) -> None",
     "Cleans up all Vantile cloud files sync roots associated with a given account id. "
     "Raises exception otherwise."),
    ("has_multiple_sync_root_owners",
     "has_multiple_sync_root_owners(root_path: str, usersid: str, "
     "include_mounted_account_roots: bool = False) -> bool",
     "Checks that the there aren't multiple users on the current machine with a given root path "
     "registered."),
    ("get_sync_roots_from_registry", "get_sync_roots_from_registry() -> List[Tuple[str, str]]",
     "Lists sync roots found in the registry."),
    ("check_cloud_files_reparse_tag", "check_cloud_files_reparse_tag(arg0: str) -> bool",
     "Check the reparse tag for the given path and determine if its the Cloud Files reparse tag"),
    ("poke_connect_sync_root", "poke_connect_sync_root(arg0: str) -> bool",
     "Connect and then disconnect to a sync root, to check if it's still validly registered."),
]


def test_module_docstring_and_version():
    assert placemark.__doc__ == "Cloud files winrt API bridge"
    assert placemark.__version__ == "dev"


def test_contents_in_registration_order():
    names = [name for name in vars(placemark) if not name.startswith("__")]
    assert names == ["HydrationPolicy"] + [name for name, _, _ in FUNCTIONS]
    keys = list(vars(placemark))
    assert keys.index("__version__") > keys.index("poke_connect_sync_root")


def test_hydration_policy_members_stay_on_the_enumeration():
    assert {name: int(member) for name, member in placemark.HydrationPolicy.__members__.items()} == {
        "FULL": 0, "PROGRESSIVE": 1}
    assert not hasattr(placemark, "FULL")
    assert not hasattr(placemark, "PROGRESSIVE")


@pytest.mark.parametrize("name, signature, text", FUNCTIONS, ids=[f[0] for f in FUNCTIONS])
def test_signature_and_docstring(name, signature, text):
    doc = getattr(placemark, name).__doc__
    assert doc == signature + "\n\n\n        " + text + "\n    \n"


@pytest.mark.parametrize("call", [
    lambda: placemark.unregister_sync_root(arg0="Vantile!u!a"),
    lambda: placemark.is_cf_sync_root_type(path="/tmp"),
    lambda: placemark.is_cf_sync_root_type_winrt(path="/tmp"),
    lambda: placemark.check_cloud_files_reparse_tag(path="/tmp"),
    lambda: placemark.poke_connect_sync_root(path="/tmp"),
    lambda: placemark.register_sync_root("/tmp", "Vantile", "Vantile!u!a", "icon", 1),
    lambda: placemark.register_sync_root("/tmp", "Vantile", "Vantile!u!a", "icon", hydration_policy="FULL"),
    lambda: placemark.register_sync_root("/tmp", "Vantile", "Vantile!u!a"),
    lambda: placemark.get_sync_root_hydration_policy(path="/tmp"),
    lambda: placemark.unregister_all_cloud_files_roots("u", 5),
    lambda: placemark.has_multiple_sync_root_owners("/tmp", None),
    lambda: placemark.get_sync_roots_from_registry("extra"),
], ids=["keyword: unregister_sync_root", "keyword: is_cf_sync_root_type",
        "keyword: is_cf_sync_root_type_winrt", "keyword: check_cloud_files_reparse_tag",
        "keyword: poke_connect_sync_root", "int for HydrationPolicy", "str for HydrationPolicy",
        "missing argument", "wrong keyword", "int for str", "None for str", "extra argument"])
def test_unconvertible_arguments_raise_type_error_before_the_call(machine, call):
    with pytest.raises(TypeError):
        call()
    assert machine.requests() == []
    assert machine.sync_roots() == []


# Each takes a registered sync root's folder and an unregistered folder;
# without the NUL check each would reach Windows with its text cut short at
# the NUL, which leaves a valid text: the other provider's entry, the
# registered folder.
@pytest.mark.parametrize("call", [
    lambda root, new: placemark.register_sync_root(new + "\0/x", "Vantile", "Vantile!u!b", "icon"),
    lambda root, new: placemark.register_sync_root(new, "Vantile\0x", "Vantile!u!b", "icon"),
    lambda root, new: placemark.register_sync_root(new, "B", "Other!u!a\0x", "i"),
    lambda root, new: placemark.register_sync_root(new, "Vantile", "Vantile!u!b", "icon\0x"),
    lambda root, new: placemark.unregister_sync_root("Vantile!u!a\0x"),
    lambda root, new: placemark.is_cf_sync_root_type(root + "\0/nonexistent"),
    lambda root, new: placemark.is_cf_sync_root_type_winrt(root + "\0/nonexistent"),
    lambda root, new: placemark.get_sync_root_hydration_policy(root_path=root + "\0/nonexistent"),
    lambda root, new: placemark.check_cloud_files_reparse_tag(root + "\0/nonexistent"),
    lambda root, new: placemark.poke_connect_sync_root(root + "\0/nonexistent"),
], ids=["root path", "display name", "identifier", "icon", "unregistered id",
        "sync root type", "sync root type (runtime)", "hydration policy", "reparse tag",
        "connection probe"])
def test_texts_with_a_nul_raise_value_error_before_the_call(machine, tmp_path, call):
    root, new = tmp_path / "root", tmp_path / "new"
    root.mkdir()
    new.mkdir()
    machine.add_sync_root("Vantile!u!a", root)
    machine.declare_placeholder(root, 0x410, 0x9000001A)
    machine.create_key(entry("Other!u!a"))
    machine.set_value(entry("Other!u!a"), "Flags", 0x22)
    before = machine.sync_roots()
    with pytest.raises(ValueError) as raised:
        call(str(root), str(new))
    assert str(raised.value) == "embedded null character"
    assert machine.requests() == []
    assert machine.sync_roots() == before
    assert machine.subkeys(entry("")) == ["Other!u!a", "Vantile!u!a"]
    assert machine.value_names(entry("Other!u!a")) == ["Flags"]
    assert machine.dword_value(entry("Other!u!a"), "Flags") == 0x22


def test_keyword_names_and_defaults_are_accepted(machine, tmp_path):
    placemark.register_sync_root(root_path=str(tmp_path), root_display_name="Vantile",
                                 root_identifier="Vantile!u!a", root_icon_resource_path="icon")
    assert placemark.get_sync_root_hydration_policy(root_path=str(tmp_path)) == (2, 8)
    assert placemark.has_multiple_sync_root_owners(root_path=str(tmp_path), usersid="u") is False
    placemark.unregister_all_cloud_files_roots(usersid="u", account_id="a",
                                               include_mounted_account_roots=True)
    assert machine.sync_roots() == []


class TestFailureTranslation:
    def test_runtime_failure_becomes_os_error_with_the_hresult(self, machine):
        machine.fail("StorageProviderSyncRootManager.GetCurrentSyncRoots", 0x80070005)
        with pytest.raises(PermissionError) as raised:
            placemark.get_current_sync_roots()
        assert raised.value.winerror == win32(5) == -2147024891
        assert raised.value.strerror == "Access is denied"

    def test_registry_status_becomes_its_hresult(self, machine):
        machine.fail("RegOpenKeyExW", 1018)
        with pytest.raises(OSError) as raised:
            placemark.get_sync_roots_from_registry()
        assert raised.value.winerror == win32(1018)

    @pytest.mark.parametrize("point, code, call", [
        ("StorageProviderSyncRootManager.GetCurrentSyncRoots", 0x8007000E,
         placemark.get_current_sync_roots),
        ("CfGetPlatformInfo", 0x8007000E, placemark.get_cloud_files_platform_version),
        # ERROR_OUTOFMEMORY once carried as an HRESULT.
        ("RegOpenKeyExW", 14, placemark.get_sync_roots_from_registry),
    ], ids=["runtime call", "cloud files call", "registry call"])
    def test_out_of_memory_becomes_memory_error(self, machine, point, code, call):
        machine.fail(point, code)
        with pytest.raises(MemoryError):
            call()
