"""The module object, its exception types, argument conversion and the
translation of failures into interpreter exceptions."""

import pytest

import _quirr
from conftest import STORE_FAMILY, hresult

EXCEPTION_TYPES = [
    "additional_registered_packages_error",
    "multiple_registered_packages_error",
    "bad_command_line_argument_error",
    "explorer_process_pid_error",
    "token_duplication_error",
    "create_process_as_user_error",
]

# In registration order, each with its docstring lines.
FUNCTIONS = [
    ("create_install_flags_key", [
        "Creates the InstallFlags registry key with the correct permissions",
        "so that a user-level process can read and write values to inside",
        "the HKEY_LOCAL_MACHINE hive."]),
    ("_package_register_dev", [
        "Registers a package by manifest path. Don't use this from the Vantile client."]),
    ("package_activate_app", [
        "Activates a package's application. Don't use this from the Vantile client."]),
    ("get_centennial_vantile_package_full_name", [
        "Uses build_key to get the full name of the installed Centennial Vantile package. Returns the empty",
        "string if the Centennial package isn't installed."]),
    ("get_vantile_oem_package_full_name", [
        "Gets the full name of the Vantile Promo/OEM App that is preloaded on Windows devices to provide deals."]),
    ("package_remove", [
        "Remove the package identified by full_name. Throws an OSError if the package can't be removed."]),
    ("install_sparse_package", [
        "Installs a msix package with an external location. Throws an OSError if any failures happen."]),
    ("remove_sparse_package", [
        "Removes all Vantile msix packages with external location. Throws an OSError if any failures happen."]),
    ("is_sparse_package_installed", [
        "Checks if the sparse MSIX package has been installed via install_sparse_package."]),
    ("get_packages_by_family_name", [
        "Get a list of packages with the given package family name."]),
    ("get_packages_for_user", [
        "Get a list of self signed Vantile packages for the current user."]),
    ("ms_store_silent_update", [
        "Silently install updates from the MS Store."]),
    ("ms_store_nonsilent_update", [
        "Prompt user to agree to install updates from the MS Store.",
        "Must be called only from the UI thread!"]),
    ("can_silently_download_store_package_updates", [
        "Returns the value of StoreContext.CanSilentlyDownloadStorePackageUpdates."]),
    ("get_and_cache_ms_store_updates", [
        "Try to request updates from the MS Store and return their count.",
        "Throws exception, if getting updates failed.",
        "It's safe to call this function multiply times and from different threads.",
        "This function should be called before calling `ms_store_(non)silent_update`."]),
    ("get_package_full_name_for_pid", [
        "Given a PID return the process's package full name or an empty string if it isn't running packaged."]),
    ("out_of_store_packaged_vantile_is_installed", [
        "Check if the out of store packaged vantile is installed."]),
    ("get_default_package_volume", [
        'Gets default package volume, which is usually "C:\\Program Files\\WindowsApps"']),
    ("launch_command_line_as_logged_in_user", [
        "Launches the given command line as the currently logged in user. Can throw",
        "_quirr.bad_command_line_argument_error, _quirr.explorer_process_pid_error,",
        "_quirr.token_duplication_error, _quirr.create_process_as_user_error, and",
        "OSError. Returns the created process ID if successful."]),
]


def test_module_docstring_and_version():
    assert _quirr.__doc__ == "Module for working with Windows Store Update and Packaging APIs"
    assert _quirr.__version__ == "dev"


def test_contents_in_registration_order():
    names = [name for name in vars(_quirr) if not name.startswith("__")]
    assert names == EXCEPTION_TYPES + [name for name, _ in FUNCTIONS] + ["PackageVersion", "PackageInfo"]
    keys = list(vars(_quirr))
    assert keys.index("__version__") > keys.index("PackageInfo")


@pytest.mark.parametrize("name", EXCEPTION_TYPES)
def test_exception_types_derive_from_exception_only(name):
    error_type = getattr(_quirr, name)
    assert error_type.__name__ == name
    assert error_type.__module__ == "_quirr"
    assert error_type.__bases__ == (Exception,)


@pytest.mark.parametrize("name, lines", FUNCTIONS, ids=[name for name, _ in FUNCTIONS])
def test_function_docstrings(name, lines):
    body = "".join("\n        " + line for line in lines) + "\n    "
    # pybind11 puts the signature line in front.
    assert getattr(_quirr, name).__doc__.endswith("\n\n" + body + "\n")


@pytest.mark.parametrize("call", [
    lambda: _quirr.get_package_full_name_for_pid(pid=4000),
    lambda: _quirr.package_remove(full_name="Vantile_1.0.0.0_x64"),
    lambda: _quirr.remove_sparse_package(all_users=False),
    lambda: _quirr.get_package_full_name_for_pid("4000"),
    lambda: _quirr.get_package_full_name_for_pid(4000.0),
    lambda: _quirr.get_package_full_name_for_pid(-1),
    lambda: _quirr.get_package_full_name_for_pid(2**32),
    lambda: _quirr.ms_store_nonsilent_update(2**64),
    lambda: _quirr.package_remove(5),
    lambda: _quirr.get_packages_by_family_name(None),
    lambda: _quirr.install_sparse_package("C:\\p.msix", "C:\\app"),
    lambda: _quirr.get_packages_for_user(STORE_FAMILY),
], ids=["keyword pid", "keyword full_name", "keyword all_users", "str for int", "float for int",
        "negative", "too wide for 32 bits", "too wide for 64 bits", "int for str", "None for str",
        "missing argument", "extra argument"])
def test_unconvertible_arguments_raise_type_error_before_the_call(machine, call):
    with pytest.raises(TypeError):
        call()
    assert machine.requests() == []


AUMID = STORE_FAMILY + "!Vantile"


# Without the NUL check each of these would reach Windows with the text cut short.
@pytest.mark.parametrize("call", [
    lambda: _quirr._package_register_dev("C:\\dev\\AppxManifest.xml\0x", ""),
    lambda: _quirr._package_register_dev("C:\\dev\\AppxManifest.xml", "C:\\app\0x"),
    lambda: _quirr.package_activate_app(AUMID + "\0x", ""),
    lambda: _quirr.package_activate_app(AUMID, "--minimized\0x"),
    lambda: _quirr.package_remove("Vantile_1\0x"),
    lambda: _quirr.install_sparse_package("C:\\p.msix\0x", "C:\\app", False),
    lambda: _quirr.install_sparse_package("C:\\p.msix", "C:\\app\0x", True),
    lambda: _quirr.get_packages_by_family_name(STORE_FAMILY + "\0x"),
    lambda: _quirr.get_packages_by_family_name("\0"),
], ids=["manifest path", "register location", "application id", "activation arguments",
        "full name", "package path", "install location", "family name", "only a NUL"])
def test_texts_with_a_nul_raise_value_error_before_the_call(machine, call):
    machine.add_package(STORE_FAMILY, "Vantile_1")
    machine.add_application(AUMID)
    with pytest.raises(ValueError) as raised:
        call()
    assert str(raised.value) == "embedded null character"
    assert machine.requests() == []
    assert list(machine.packages()) == ["Vantile_1"]


def test_records_have_no_constructor():
    with pytest.raises(TypeError):
        _quirr.PackageInfo()
    with pytest.raises(TypeError):
        _quirr.PackageVersion()


class TestFailureTranslation:
    def test_runtime_failure_becomes_os_error_with_the_hresult(self, machine):
        machine.fail("PackageManager.FindPackagesForUser", 0x80070005)
        with pytest.raises(OSError) as raised:
            _quirr.get_packages_for_user()
        assert raised.value.winerror == hresult(0x80070005) == -2147024891
        assert raised.value.strerror == "Access is denied"
        assert isinstance(raised.value, PermissionError)

    def test_win32_error_becomes_its_hresult(self, machine):
        with pytest.raises(OSError) as raised:
            _quirr.get_package_full_name_for_pid(31337)  # no such process
        assert raised.value.winerror == hresult(0x80070057)
        assert raised.value.strerror == "The parameter is incorrect"

    def test_code_without_system_text(self, machine):
        machine.fail("PackageManager.FindPackagesForUser", 0x80990001)
        with pytest.raises(OSError) as raised:
            _quirr.get_packages_for_user()
        assert raised.value.winerror == hresult(0x80990001)
        assert raised.value.strerror == "Windows Error 0x80990001"

    @pytest.mark.parametrize("point, code, call", [
        ("PackageManager.FindPackagesForUser", 0x8007000E, _quirr.get_packages_for_user),
        # ERROR_OUTOFMEMORY: 0x8007000E once carried as an HRESULT.
        ("OpenProcess", 14, lambda: _quirr.get_package_full_name_for_pid(4000)),
    ], ids=["runtime call", "win32 call"])
    def test_out_of_memory_becomes_memory_error(self, machine, point, code, call):
        machine.fail(point, code)
        with pytest.raises(MemoryError):
            call()

    def test_other_memory_code_stays_os_error(self, machine):
        machine.fail("OpenProcess", 8)  # ERROR_NOT_ENOUGH_MEMORY
        with pytest.raises(OSError) as raised:
            _quirr.get_package_full_name_for_pid(4000)
        assert raised.value.winerror == hresult(0x80070008)

    def test_failed_deployment_shows_its_code_without_its_text(self, machine):
        machine.fail_deployment("PackageManager.RemovePackageAsync", 0x80070005,
                                text="Deployment failed: the files are in use")
        with pytest.raises(OSError) as raised:
            _quirr.package_remove("Vantile_1.0.0.0_x64__qm7vz2hx8pn4c")
        assert raised.value.winerror == -2147024891
        assert "in use" not in str(raised.value)

    def test_failed_deployment_out_of_memory_is_still_os_error(self, machine):
        machine.fail_deployment("PackageManager.RemovePackageAsync", 0x8007000E)
        with pytest.raises(OSError) as raised:
            _quirr.package_remove("Vantile_1.0.0.0_x64__qm7vz2hx8pn4c")
        assert raised.value.winerror == hresult(0x8007000E)

    def test_module_error_carries_exactly_its_message(self, machine):
        machine.add_package(STORE_FAMILY, "Vantile_1", external_path="C:\\a")
        machine.add_package(STORE_FAMILY, "Vantile_2", external_path="C:\\b")
        with pytest.raises(_quirr.additional_registered_packages_error) as raised:
            _quirr.is_sparse_package_installed()
        assert str(raised.value) == "Additional Vantile packages found with sparse package"
        assert raised.value.args == ("Additional Vantile packages found with sparse package",)
