"""PackageInfo and PackageVersion as filled from installed packages."""

import gc

import pytest

import _quirr
from conftest import STORE_FAMILY
from windows_standin import STATUS_FLAGS

FIELD_OF_STATUS = dict(zip(STATUS_FLAGS, [
    "is_data_offline", "has_dependency_issue", "deployment_in_progress", "disabled",
    "is_partially_staged", "has_license_issue", "modified", "needs_remediation", "not_available",
    "package_offline", "servicing", "tampered",
]))


def only_package(machine, **package):
    machine.add_package(STORE_FAMILY, "Vantile_10.0.2.7_x64__qm7vz2hx8pn4c", **package)
    [info] = _quirr.get_packages_for_user()
    return info


def test_identity_and_version(machine):
    info = only_package(machine, version=(10, 0, 2, 7))
    assert info.package_full_name == "Vantile_10.0.2.7_x64__qm7vz2hx8pn4c"
    version = info.version
    assert (version.major, version.minor, version.build, version.revision) == (10, 0, 2, 7)
    assert repr(version) == "10.0.2"


@pytest.mark.parametrize("status", STATUS_FLAGS)
def test_each_status_flag_reaches_its_own_field(machine, status):
    info = only_package(machine, status=[status])
    assert {field: getattr(info, field) for field in FIELD_OF_STATUS.values()} == {
        field: field == FIELD_OF_STATUS[status] for field in FIELD_OF_STATUS.values()}


@pytest.mark.parametrize("external_path, failure, expected", [
    ("C:\\Program Files\\Vantile", None, True),
    ("", None, False),
    ("C:\\Program Files\\Vantile", 0x80004002, None),  # the property is missing on this system
    ("C:\\Program Files\\Vantile", 0x8007000E, None),  # out of memory: dropped all the same
])
def test_is_sparse(machine, external_path, failure, expected):
    if failure:
        machine.fail("Package.EffectiveExternalPath", failure)
    assert only_package(machine, external_path=external_path).is_sparse is expected


@pytest.mark.parametrize("installed_path, failure, expected", [
    ("C:\\Program Files\\WindowsApps\\Vantile", None, "C:\\Program Files\\WindowsApps\\Vantile"),
    ("", None, ""),
    ("C:\\x", 0x80070005, None),
    ("C:\\x", 0x8007000E, None),
])
def test_install_location(machine, installed_path, failure, expected):
    if failure:
        machine.fail("Package.InstalledPath", failure)
    assert only_package(machine, installed_path=installed_path).install_location == expected


@pytest.mark.parametrize("point", ["Package.Id", "Package.Id.FullName", "Package.Id.Version",
                                   "Package.Status"])
def test_failure_of_a_required_property_fails_the_query(machine, point):
    machine.add_package(STORE_FAMILY, "Vantile_1")
    machine.add_package(STORE_FAMILY, "Vantile_2")
    machine.fail(point + "@Vantile_2", 0x80070005)
    with pytest.raises(OSError) as raised:
        _quirr.get_packages_for_user()
    assert raised.value.winerror == -2147024891


def test_repr_of_a_full_record(machine):
    info = only_package(machine, version=(1, 2, 3, 4), status=["Disabled", "Tampered"],
                        external_path="", installed_path="C:\\apps\\Vantile")
    assert repr(info) == (
        "[PackageInfo] PackageFullName: Vantile_10.0.2.7_x64__qm7vz2hx8pn4c is_sparse: false"
        " version: 1.2.3 install_location: C:\\apps\\Vantile is_data_offline: false"
        " has_dependency_issue: false deployment_in_progress: false disabled: true"
        " is_partially_staged: false has_license_issue: false modified: false"
        " needs_remediation: false not_available: false package_offline: false"
        " servicing: false tampered: true")


def test_repr_of_unknown_and_empty_fields(machine):
    machine.fail("Package.EffectiveExternalPath", 0x80004002)
    info = only_package(machine, installed_path="")
    assert " is_sparse: (unknown) version: 1.0.0 " in repr(info)
    assert " install_location:  is_data_offline: false" in repr(info)
    machine.fail("Package.InstalledPath", 0x80004002)
    [again] = _quirr.get_packages_for_user()
    assert " install_location: (unknown) is_data_offline: " in repr(again)


def test_fields_are_read_only(machine):
    info = only_package(machine)
    for field in ["disabled", "is_sparse", "version", "package_full_name"]:
        with pytest.raises(AttributeError):
            setattr(info, field, None)
    with pytest.raises(AttributeError):
        info.version.major = 3


def test_version_keeps_its_record_alive(machine):
    version = only_package(machine, version=(7, 8, 9, 10)).version
    gc.collect()
    _quirr.get_packages_for_user()  # reuses freed memory if the record was gone
    assert (version.major, version.minor, version.build, version.revision) == (7, 8, 9, 10)


def test_every_call_returns_new_records(machine):
    machine.add_package(STORE_FAMILY, "Vantile_1")
    first, second = _quirr.get_packages_for_user()[0], _quirr.get_packages_for_user()[0]
    assert first is not second
    assert first.package_full_name == second.package_full_name
