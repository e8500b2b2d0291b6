"""The read-only package queries."""

import pytest

import _quirr
from conftest import CENTENNIAL_FAMILY, OEM_FAMILY, STORE_FAMILY, hresult

OTHER_USER = "S-1-5-21-1004336348-1177238915-682003330-1002"
NOT_FOUND = object()

ADDITIONAL = (_quirr.additional_registered_packages_error,
              "Additional Vantile packages found with sparse package")
MULTIPLE_FULL = (_quirr.multiple_registered_packages_error,
                 "Multiple non-sparse Vantile packages found")


def sparse(name, **extra):
    return dict(full_name=name, external_path="C:\\Program Files\\Vantile", **extra)


def full(name, **extra):
    return dict(full_name=name, external_path="", **extra)


# packages of the store family in enumeration order; the packages the user
# gets back; is_sparse_package_installed; out_of_store_packaged_vantile_is_installed
STORE_FAMILY_CASES = {
    "no package": ([], [], False, False),
    "one sparse": ([sparse("S")], ["S"], True, False),
    "one full": ([full("F")], ["F"], False, True),
    "sparse and full": ([sparse("S"), full("F")], ["S", "F"], ADDITIONAL, True),
    "full and sparse": ([full("F"), sparse("S")], ["F", "S"], ADDITIONAL, True),
    "two sparse": ([sparse("S1"), sparse("S2")], ["S1", "S2"], ADDITIONAL, False),
    "two full": ([full("F1"), full("F2")], ["F1", "F2"], MULTIPLE_FULL, True),
    "another user's": ([sparse("S", users=[OTHER_USER])], [], False, False),
}


def add_store_packages(machine, packages):
    for package in packages:
        machine.add_package(STORE_FAMILY, **package)


def expect(call, expected):
    if isinstance(expected, tuple):
        error_type, message = expected
        with pytest.raises(error_type) as raised:
            call()
        assert str(raised.value) == message
    else:
        assert call() is expected


@pytest.mark.parametrize("packages, names, sparse_installed, full_installed",
                         STORE_FAMILY_CASES.values(), ids=STORE_FAMILY_CASES.keys())
class TestStoreFamily:
    def test_get_packages_for_user(self, machine, packages, names, sparse_installed, full_installed):
        add_store_packages(machine, packages)
        assert [info.package_full_name for info in _quirr.get_packages_for_user()] == names
        assert machine.requests() == [f'PackageManager.FindPackagesForUser user="" family={STORE_FAMILY}']

    def test_is_sparse_package_installed(self, machine, packages, names, sparse_installed,
                                         full_installed):
        add_store_packages(machine, packages)
        expect(_quirr.is_sparse_package_installed, sparse_installed)

    def test_out_of_store_packaged_vantile_is_installed(self, machine, packages, names,
                                                         sparse_installed, full_installed):
        add_store_packages(machine, packages)
        expect(_quirr.out_of_store_packaged_vantile_is_installed, full_installed)


def test_sparse_check_reads_no_path_after_the_sparse_one(machine):
    add_store_packages(machine, [sparse("S"), full("F")])
    machine.fail("Package.EffectiveExternalPath@F", 0x80004002)
    expect(_quirr.is_sparse_package_installed, ADDITIONAL)


def test_sparse_check_raises_a_failing_path_read(machine):
    add_store_packages(machine, [full("F"), sparse("S")])
    machine.fail("Package.EffectiveExternalPath@S", 0x80004002)
    with pytest.raises(OSError) as raised:
        _quirr.is_sparse_package_installed()
    assert raised.value.winerror == hresult(0x80004002)


def test_out_of_store_check_reads_every_path(machine):
    add_store_packages(machine, [full("F"), sparse("S")])
    machine.fail("Package.EffectiveExternalPath@S", 0x80004002)
    with pytest.raises(OSError):
        _quirr.out_of_store_packaged_vantile_is_installed()


@pytest.mark.parametrize("family", ["", "Contoso.Other_8wekyb3d8bbwe"])
def test_packages_by_family_name_without_packages(machine, family):
    add_store_packages(machine, [sparse("S")])
    assert _quirr.get_packages_by_family_name(family) == []


def test_packages_by_family_name_in_enumeration_order(machine):
    for name in ["B", "A", "C"]:
        machine.add_package(OEM_FAMILY, name)
    machine.add_package(OEM_FAMILY, "D", users=[OTHER_USER])
    assert [p.package_full_name for p in _quirr.get_packages_by_family_name(OEM_FAMILY)] == ["B", "A", "C"]


def test_enumeration_failure_raises(machine):
    machine.fail("PackageManager.FindPackagesForUser", 0x80070005)
    for query in [_quirr.get_packages_for_user, _quirr.is_sparse_package_installed,
                  _quirr.out_of_store_packaged_vantile_is_installed,
                  _quirr.get_vantile_oem_package_full_name]:
        with pytest.raises(OSError):
            query()


CENTENNIAL_MULTIPLE = (_quirr.multiple_registered_packages_error,
                       "Found multiple packages for Vantile centennial family name")
OEM_MULTIPLE = (_quirr.multiple_registered_packages_error,
                "Found multiple packages for Vantile OEM/Promo App family name")

# packages of the family as (full name, users); all users true; all users false
CENTENNIAL_CASES = {
    "none": ([], "", ""),
    "one": ([("C1", [])], "C1", "C1"),
    "two": ([("C1", []), ("C2", [])], "C1", CENTENNIAL_MULTIPLE),
    "another user's only": ([("C1", [OTHER_USER])], "C1", ""),
    "another user's first": ([("C1", [OTHER_USER]), ("C2", [])], "C1", "C2"),
}


@pytest.mark.parametrize("packages, all_users, mine", CENTENNIAL_CASES.values(),
                         ids=CENTENNIAL_CASES.keys())
def test_centennial_package_full_name(machine, packages, all_users, mine):
    for name, users in packages:
        machine.add_package(CENTENNIAL_FAMILY, name, users=users)
    assert _quirr.get_centennial_vantile_package_full_name(True) == all_users
    if isinstance(mine, tuple):
        expect(lambda: _quirr.get_centennial_vantile_package_full_name(False), mine)
    else:
        assert _quirr.get_centennial_vantile_package_full_name(False) == mine
    assert machine.requests() == [
        f"PackageManager.FindPackages family={CENTENNIAL_FAMILY}",
        f'PackageManager.FindPackagesForUser user="" family={CENTENNIAL_FAMILY}',
    ]


@pytest.mark.parametrize("packages, expected", [
    ([], ""),
    ([("O1", [])], "O1"),
    ([("O1", []), ("O2", [])], OEM_MULTIPLE),
    ([("O1", [OTHER_USER])], ""),
], ids=["none", "one", "two", "another user's"])
def test_oem_package_full_name(machine, packages, expected):
    for name, users in packages:
        machine.add_package(OEM_FAMILY, name, users=users)
    if isinstance(expected, tuple):
        expect(_quirr.get_vantile_oem_package_full_name, expected)
    else:
        assert _quirr.get_vantile_oem_package_full_name() == expected


class TestPackageFullNameForPid:
    def test_packaged_process(self, machine):
        machine.add_process(6000, 1, "\\Device\\HarddiskVolume3\\Program Files\\WindowsApps\\v.exe",
                            package_full_name="Vantile_1.2.3.0_x64__qm7vz2hx8pn4c")
        assert _quirr.get_package_full_name_for_pid(6000) == "Vantile_1.2.3.0_x64__qm7vz2hx8pn4c"

    def test_unpackaged_process(self, machine):
        assert _quirr.get_package_full_name_for_pid(4000) == ""

    @pytest.mark.parametrize("pid, flags, code", [
        (31337, 0, 0x80070057),     # no such process
        (6000, 1, 0x80070005),      # cannot be opened
    ], ids=["missing", "protected"])
    def test_process_that_cannot_be_opened(self, machine, pid, flags, code):
        machine.add_process(6000, 1, "\\Device\\x.exe", package_full_name="P", flags=flags)
        with pytest.raises(OSError) as raised:
            _quirr.get_package_full_name_for_pid(pid)
        assert raised.value.winerror == hresult(code)

    def test_failing_status_is_raised(self, machine):
        machine.fail("GetPackageFullName", 122)
        with pytest.raises(OSError) as raised:
            _quirr.get_package_full_name_for_pid(4000)
        assert raised.value.winerror == hresult(0x8007007A)


def test_default_package_volume(machine):
    assert _quirr.get_default_package_volume() == "C:\\Program Files\\WindowsApps"
    machine.set_default_package_volume("D:\\WindowsApps")
    assert _quirr.get_default_package_volume() == "D:\\WindowsApps"
    machine.fail("PackageVolume.PackageStorePath", 0x80070005)
    with pytest.raises(OSError):
        _quirr.get_default_package_volume()
